#include "engine/base/lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/fatal.h"

namespace kelvaro {

namespace {

constexpr std::size_t kReadBlock = std::size_t{64} << 10;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string tooLarge(const std::string& path, std::uint64_t bytes) {
  return path + ": the file is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(kMaxFileBytes) +
         " bytes (4 GiB) a file may have";
}

bool startsAsUtf16(std::string_view bytes) { return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"); }

// Opens a file for reading without waiting on a pipe that has no writer; -1 and `error` when it
// cannot be opened or is a folder. `isRegular` and `size` describe what was opened.
int openForReading(const std::string& path, std::string& error, bool& isRegular, std::uint64_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "open " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = "open " + path + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "open " + path + ": is a directory";
    ::close(fd);
    return -1;
  }
  isRegular = S_ISREG(st.st_mode);
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

// read(2) of up to `n` bytes, retried when a signal interrupts it; -1 on an error
long readSome(int fd, char* to, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, to, n);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

}  // namespace

std::string notTextReason(std::string_view bytes, long& line) {
  if (startsAsUtf16(bytes)) {
    line = 1;
    return "the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text";
  }
  const std::size_t zero = bytes.find('\0');
  if (zero == std::string_view::npos) return "";
  line = 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(zero), '\n'));
  return "the file holds a zero byte, so it is no text file (UTF-16 text must be saved as UTF-8)";
}

bool LineReader::open(const std::filesystem::path& path) {
  close();
  path_ = path.string();
  error_.clear();
  lineNumber_ = 0;
  bytesRead_ = 0;
  done_ = false;
  pos_ = end_ = 0;
  bool regular = false;
  std::uint64_t size = 0;
  const int fd = openForReading(path_, error_, regular, size);
  if (fd < 0) return false;
  fd_ = fd;
  if (!regular) {
    close();
    fatal("open " + path_ + ": is not a regular file");
  }
  if (size > kMaxFileBytes) {
    close();
    fatal(tooLarge(path_, size));
  }
  buffer_.resize(kReadBlock);
  return true;
}

void LineReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void LineReader::refuse(const std::string& why) const { fatal(path_ + ": " + why); }

bool LineReader::fill() {
  const bool first = bytesRead_ == 0;
  pos_ = end_ = 0;
  const long got = readSome(fd_, buffer_.data(), buffer_.size());
  if (got < 0)
    refuse(std::string("the file cannot be read on after line ") + std::to_string(lineNumber_) + ": " +
           std::strerror(errno));
  if (got == 0) return false;
  end_ = static_cast<std::size_t>(got);
  bytesRead_ += end_;
  // the file grew while it was read
  if (bytesRead_ > kMaxFileBytes) fatal(tooLarge(path_, bytesRead_));
  const std::string_view block(buffer_.data(), end_);
  if (first && block.starts_with(kUtf8Mark)) pos_ = kUtf8Mark.size();
  // a UTF-16 mark counts only at the file's start; a zero byte anywhere
  if ((first && startsAsUtf16(block)) || std::memchr(block.data(), '\0', block.size())) {
    long line = 0;
    const std::string why = notTextReason(block, line);
    // the lines before this block were returned already; the zero byte's line counts on from them
    fatal(path_ + " line " + std::to_string(lineNumber_ + line) + ": " + why);
  }
  return true;
}

bool LineReader::next(std::string& line) {
  if (fd_ < 0 || done_) return false;
  line.clear();
  bool any = false;
  while (pos_ < end_ || fill()) {
    const char* from = buffer_.data() + pos_;
    const std::size_t avail = end_ - pos_;
    if (avail == 0) continue;
    any = true;
    const auto* nl = static_cast<const char*>(std::memchr(from, '\n', avail));
    const std::size_t take = nl ? static_cast<std::size_t>(nl - from) : avail;
    line.append(from, take);
    pos_ += take;
    if (nl) {
      ++pos_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++lineNumber_;
      return true;
    }
  }
  done_ = true;
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber_;
  return true;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = std::string_view(text).starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return out;
}

bool readWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
  std::string why;
  bool regular = false;
  std::uint64_t size = 0;
  const std::string name = path.string();
  const int fd = openForReading(name, why, regular, size);
  auto fail = [&](std::string reason) {
    if (fd >= 0) ::close(fd);
    if (error) *error = std::move(reason);
    return false;
  };
  if (fd < 0) return fail(why);
  if (!regular) return fail("open " + name + ": is not a regular file");
  if (size > kMaxFileBytes) return fail(tooLarge(name, size));
  out.clear();
  out.resize(static_cast<std::size_t>(size));
  std::size_t have = 0;
  for (;;) {
    // the file may have grown since it was opened: read on in blocks, up to the limit
    if (have == out.size()) out.resize(std::min<std::uint64_t>(have + kReadBlock, kMaxFileBytes + 1));
    const long got = readSome(fd, out.data() + have, out.size() - have);
    if (got < 0) return fail("read " + name + ": " + std::strerror(errno));
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
    if (have > kMaxFileBytes) return fail(tooLarge(name, have));
  }
  out.resize(have);
  ::close(fd);
  return true;
}

bool argumentText(const std::string& argument, std::string& text, std::string& error) {
  if (!argument.starts_with('@')) {
    text = argument;
    return true;
  }
  const std::filesystem::path path = argument.substr(1);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "open " + path.string() + ": it is a folder";
    return false;
  }
  return readWholeFile(path, text, &error);
}

}  // namespace kelvaro
