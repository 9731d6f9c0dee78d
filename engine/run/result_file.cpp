/*
 * Creates a file that cannot be seen in its folder and names it only once it is complete. Where
 * the system allows, it is an O_TMPFILE; otherwise it is a hidden ".part" name made with O_EXCL.
 * ResultFile owns the stream and any hidden name, which discard closes and unlinks; the destructor
 * and fail both call discard. WorkingFile collects writes in a buffer and passes whole blocks to
 * the unbuffered stream. close flushes that buffer and then publishes, so path() is filled only
 * after that.
 */
#include "engine/run/result_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/fatal.h"

namespace kelvaro {
namespace {

// more names than any folder of runs holds; a folder that refuses them all is reported
constexpr int kMaxNumber = 100000;

// file systems without unnamed files answer O_TMPFILE with one of these
bool unnamedUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

ResultFile::ResultFile(std::string description, std::filesystem::path folder, std::string stem, std::string extension,
                       bool unnamed)
    : description_(std::move(description)),
      folder_(std::move(folder)),
      stem_(std::move(stem)),
      extension_(std::move(extension)) {
  // A bare "x.ldr" has an empty parent path, so the file goes in the current directory.
  if (folder_.empty()) folder_ = ".";
  int fd = -1;
#ifdef O_TMPFILE
  // an unnamed file is named later through its /proc entry
  if (unnamed && ::access("/proc/self/fd", X_OK) == 0) {
    fd = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // On these errors the loop below tries a hidden name instead; any other error ends the run.
    if (fd < 0 && !unnamedUnsupported(errno)) fail("create", errno);
  }
#else
  (void)unnamed;
#endif
  for (int n = 0; fd < 0; ++n) {
    // For example, stem "KelvaroWorking", extension ".ldr", pid 4321 and n 0 give
    // ".KelvaroWorking.ldr.4321.0.part".
    hidden_ = "." + stem_ + extension_ + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".part";
    fd = ::open((folder_ / hidden_).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || n >= kMaxNumber)) {
      const int error = errno;
      // This is cleared so that discard, called from fail, does not unlink an entry this run never
      // created.
      hidden_.clear();
      fail("create", error);
    }
  }
  stream_ = ::fdopen(fd, "w");
  if (!stream_) {
    const int error = errno;
    ::close(fd);
    discard();
    fail("create", error);
  }
  // WorkingFile does its own buffering.
  std::setvbuf(stream_, nullptr, _IONBF, 0);
}

ResultFile::~ResultFile() { discard(); }

void ResultFile::discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!hidden_.empty()) ::unlink((folder_ / hidden_).c_str());
  hidden_.clear();
}

void ResultFile::fail(const std::string& what, int error) {
  discard();
  fatal("Could not " + what + " " + description_ + " in " + folder_.string() + ": " + std::strerror(error));
}

std::string ResultFile::publish() {
  if (!stream_) fatal(description_ + " is not open");
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) fail("write", errno ? errno : EIO);
  // For an unnamed file, this /proc entry is the only path that reaches its contents.
  const std::string self = "/proc/self/fd/" + std::to_string(::fileno(stream_));
  std::filesystem::path path;
  for (int n = 0;; ++n) {
    path = folder_ / (n == 0 ? stem_ + extension_ : stem_ + "-" + std::to_string(n) + extension_);
    // a link never replaces an existing entry: a name taken meanwhile gives EEXIST
    const int r = hidden_.empty() ? ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW)
                                  : ::link((folder_ / hidden_).c_str(), path.c_str());
    if (r == 0) break;
    if (errno != EEXIST || n >= kMaxNumber) fail("name", errno);
  }
  // The hidden name goes only after the public link exists, so the contents always keep a name.
  if (!hidden_.empty()) ::unlink((folder_ / hidden_).c_str());
  hidden_.clear();
  std::FILE* f = stream_;
  stream_ = nullptr;
  if (std::fclose(f) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    fail("write", error);
  }
  return path.string();
}

WorkingFile::WorkingFile(const std::string& path)
    : file_("the working file", std::filesystem::path(path).parent_path(), std::filesystem::path(path).stem().string(),
            std::filesystem::path(path).extension().string()) {
  buffer_.reserve(kBufferBytes);
}

void WorkingFile::flush() {
  if (buffer_.empty()) return;
  errno = 0;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_.stream()) != buffer_.size())
    file_.fail("write", errno ? errno : EIO);
  buffer_.clear();
}

void WorkingFile::write(std::string_view text) {
  if (!file_.isOpen()) fatal("The working file is not open for writing.");
  buffer_.append(text);
  // The check runs after appending, so one large text can push the buffer past kBufferBytes before
  // it is flushed.
  if (buffer_.size() >= kBufferBytes) flush();
}

void WorkingFile::close() {
  if (!file_.isOpen()) return;
  flush();
  // publish ends the run on failure, so path_ is set only on success.
  path_ = file_.publish();
}

}  // namespace kelvaro
