#include "frontend/core/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <system_error>

namespace kelvaro::frontend {

namespace fs = std::filesystem;

namespace {

// "what \"path\"" (built by appending: GCC 12 warns falsely on literal + temporary string)
std::string naming(std::string_view what, const fs::path& p) {
  std::string text(what);
  text += " \"";
  text += p.empty() ? std::string(".") : p.string();
  text += '"';
  return text;
}

FileStatus failure(int code, std::string text) {
  text += ": ";
  text += std::generic_category().message(code);
  return {code, std::move(text)};
}

FileStatus failure(int code, std::string_view what, const fs::path& p) { return failure(code, naming(what, p)); }

// Closes the descriptor it holds when it goes away.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // closes now and reports the result (a delayed write error can show only here)
  int close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

std::string randomTag() {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string tag(8, 'a');
  for (char& c : tag) c = letters[device() % (sizeof letters - 1)];
  return tag;
}

// Opens a file that did not exist before, under the first free name of stem + extension, then
// stem-XXXXXXXX + extension.
FileStatus createExclusive(const fs::path& folder, std::string_view stem, std::string_view extension, unsigned mode,
                           Descriptor& fd, fs::path& created) {
  constexpr int attempts = 64;
  for (int i = 0; i < attempts; ++i) {
    std::string name(stem);
    if (i > 0) {
      name += '-';
      name += randomTag();
    }
    name += extension;
    fs::path candidate = folder / name;
    int d = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (d >= 0) {
      fd.reset(d);
      created = candidate;
      return {};
    }
    if (errno != EEXIST) return failure(errno, "cannot create a file in", folder);
  }
  return failure(EEXIST, "cannot create a file in", folder);
}

FileStatus writeAll(int fd, std::string_view bytes, const fs::path& file) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(errno, "cannot write", file);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Flushes the file to disk and closes it.
FileStatus finish(Descriptor& fd, const fs::path& file) {
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
    int e = errno;
    fd.close();
    return failure(e, "cannot write", file);
  }
  if (fd.close() != 0) return failure(errno, "cannot write", file);
  return {};
}

void removeQuietly(const fs::path& file) { ::unlink(file.c_str()); }

// Copies `from` into a new exclusive file in `folder` (named after `hint`) with the source's
// permission bits; nothing is left behind on failure.
FileStatus copyToExclusive(const fs::path& from, const fs::path& folder, const std::string& hint, fs::path& created) {
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return failure(errno, "cannot read", from);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return failure(errno, "cannot read", from);
  Descriptor out;
  std::string stem = ".";
  stem += hint;
  if (FileStatus s = createExclusive(folder, stem, ".tmp", 0600, out, created); !s.ok()) return s;
  auto fail = [&](FileStatus s) {
    out.reset(-1);
    removeQuietly(created);
    created.clear();
    return s;
  };
  if (::fchmod(out.get(), st.st_mode & 07777) != 0) return fail(failure(errno, "cannot write", created));
  std::string buffer(1 << 18, '\0');
  for (;;) {
    ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(failure(errno, "cannot read", from));
    }
    if (n == 0) break;
    if (FileStatus s = writeAll(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n)), created);
        !s.ok())
      return fail(s);
  }
  if (FileStatus s = finish(out, created); !s.ok()) return fail(s);
  return {};
}

std::string moveText(const fs::path& from, const fs::path& to) {
  std::string text = naming("cannot move", from);
  text += naming(" to", to);
  return text;
}

FileStatus moveFailure(int code, const fs::path& shownFrom, const fs::path& to) {
  if (code == EEXIST) {
    std::string text = moveText(shownFrom, to);
    text += ':';
    text += naming("", to);
    text += " already exists";
    return {EEXIST, text};
  }
  return failure(code, moveText(shownFrom, to));
}

// A hard link and an unlink: the no-replace move of file systems without RENAME_NOREPLACE.
FileStatus linkAndUnlink(const fs::path& from, const fs::path& to, const fs::path& shownFrom) {
  if (::link(from.c_str(), to.c_str()) != 0) return moveFailure(errno, shownFrom, to);
  // the file is in place under both names; a source that cannot be unlinked merely stays
  ::unlink(from.c_str());
  return {};
}

// One no-replace move within a file system: renameat2 where the file system supports its flag,
// else a hard link and an unlink. EXDEV is passed on to the caller. Messages name `shownFrom`.
FileStatus noReplaceOnce(const fs::path& from, const fs::path& to, const fs::path& shownFrom) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int e = errno;
  if (e != EINVAL && e != ENOSYS && e != ENOTSUP && e != EOPNOTSUPP) return moveFailure(e, shownFrom, to);
#endif
  return linkAndUnlink(from, to, shownFrom);
}

}  // namespace

void TemporaryFiles::removeAll() {
  for (const auto& p : paths) ::unlink(p.c_str());
  paths.clear();
}

namespace detail {
FileStatus moveNoReplaceByLink(const fs::path& from, const fs::path& to) { return linkAndUnlink(from, to, from); }
}  // namespace detail

FileStatus readWholeFile(const fs::path& file, std::string& bytes, std::uint64_t limit) {
  bytes.clear();
  auto tooLarge = [&](std::uint64_t size) {
    std::string text = naming("cannot read", file);
    text += ": the file is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
            " bytes a file may have here";
    return FileStatus{EFBIG, std::move(text)};
  };
  // without O_NONBLOCK, opening a pipe waits until something writes to it
  Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return failure(errno, "cannot read", file);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return failure(errno, "cannot read", file);
  if (S_ISDIR(st.st_mode)) return failure(EISDIR, "cannot read", file);
  if (!S_ISREG(st.st_mode)) {
    std::string text = naming("cannot read", file);
    text += ": it is not a regular file (a pipe, a device or a socket)";
    return {EINVAL, std::move(text)};
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) return tooLarge(size);
  bytes.reserve(static_cast<std::size_t>(size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      bytes.clear();
      return failure(e, "cannot read", file);
    }
    if (n == 0) return {};
    bytes.append(buffer, static_cast<std::size_t>(n));
    // the file grew while it was read
    if (bytes.size() > limit) {
      std::uint64_t got = bytes.size();
      bytes.clear();
      bytes.shrink_to_fit();
      return tooLarge(got);
    }
  }
}

FileStatus writeExclusiveFile(const fs::path& folder, std::string_view stem, std::string_view extension,
                              std::string_view bytes, fs::path& created, unsigned mode) {
  Descriptor out;
  if (FileStatus s = createExclusive(folder, stem, extension, mode, out, created); !s.ok()) return s;
  FileStatus s = writeAll(out.get(), bytes, created);
  if (s.ok()) s = finish(out, created);
  if (!s.ok()) {
    out.reset(-1);
    removeQuietly(created);
    created.clear();
  }
  return s;
}

FileStatus writeFileSafely(const fs::path& target, std::string_view bytes) {
  fs::path folder = target.parent_path();
  Descriptor out;
  fs::path temp;
  std::string stem = ".";
  stem += target.filename().string();
  if (FileStatus s = createExclusive(folder, stem, ".tmp", 0666, out, temp); !s.ok()) return s;
  auto fail = [&](FileStatus s) {
    out.reset(-1);
    removeQuietly(temp);
    return s;
  };
  // a file that is replaced keeps its permissions
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && ::fchmod(out.get(), old.st_mode & 07777) != 0)
    return fail(failure(errno, "cannot write", temp));
  if (FileStatus s = writeAll(out.get(), bytes, temp); !s.ok()) return fail(s);
  if (FileStatus s = finish(out, temp); !s.ok()) return fail(s);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(failure(errno, "cannot write", target));
  return {};
}

FileStatus moveReplacing(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  if (errno != EXDEV) return failure(errno, moveText(from, to));
  // another file system: copy beside the target, rename over it, then drop the source
  fs::path temp;
  if (FileStatus s = copyToExclusive(from, to.parent_path(), to.filename().string(), temp); !s.ok()) return s;
  if (::rename(temp.c_str(), to.c_str()) != 0) {
    FileStatus s = failure(errno, moveText(from, to));
    removeQuietly(temp);
    return s;
  }
  removeQuietly(from);
  return {};
}

FileStatus moveNoReplace(const fs::path& from, const fs::path& to) {
  FileStatus s = noReplaceOnce(from, to, from);
  if (s.code != EXDEV) return s;
  fs::path temp;
  if (FileStatus c = copyToExclusive(from, to.parent_path(), to.filename().string(), temp); !c.ok()) return c;
  s = noReplaceOnce(temp, to, from);
  if (!s.ok()) {
    removeQuietly(temp);
    return s;
  }
  removeQuietly(from);
  return {};
}

std::optional<PickedPath> splitPickedPath(std::string_view path) {
  char separator = path.find('/') != std::string_view::npos ? '/' : '\\';
  std::size_t last = path.rfind(separator);
  if (last == std::string_view::npos) return std::nullopt;
  std::size_t previous = last == 0 ? std::string_view::npos : path.rfind(separator, last - 1);
  std::size_t folderStart = previous == std::string_view::npos ? 0 : previous + 1;
  return PickedPath{std::string(path.substr(0, last + 1)), std::string(path.substr(folderStart, last - folderStart)),
                    std::string(path.substr(last + 1))};
}

fs::path numberedName(const fs::path& folder, std::string_view stem, std::string_view extension, int k) {
  std::string name(stem);
  if (k > 0) name += std::to_string(k);
  name += extension;
  return folder / name;
}

namespace {
int nextFreeFrom(const fs::path& folder, std::string_view stem, std::string_view extension, int k) {
  for (; k < INT_MAX; ++k) {
    std::error_code ec;
    fs::file_status st = fs::symlink_status(numberedName(folder, stem, extension, k), ec);
    // a name whose state cannot be read is tried; the move then reports the real cause
    if (ec || !fs::exists(st)) return k;
  }
  return k;
}
}  // namespace

int nextFreeNumber(const fs::path& folder, std::string_view stem, std::string_view extension) {
  return nextFreeFrom(folder, stem, extension, 0);
}

fs::path nextFreeName(const fs::path& folder, std::string_view stem, std::string_view extension) {
  return numberedName(folder, stem, extension, nextFreeNumber(folder, stem, extension));
}

PlacedFile placeResult(const fs::path& from, const fs::path& folder, std::string_view stem,
                       std::string_view extension) {
  fs::path source = from;
  fs::path copy;  // the source's copy inside `folder` when the folder is on another file system
  int k = nextFreeFrom(folder, stem, extension, 0);
  while (k < INT_MAX) {
    fs::path candidate = numberedName(folder, stem, extension, k);
    FileStatus s = noReplaceOnce(source, candidate, from);
    if (s.ok()) {
      if (!copy.empty()) removeQuietly(from);
      return {{}, candidate, k};
    }
    if (s.code == EEXIST) {
      // taken since it was checked: go on with the next free number
      k = nextFreeFrom(folder, stem, extension, k + 1);
      continue;
    }
    if (s.code == EXDEV && copy.empty()) {
      if (FileStatus c = copyToExclusive(from, folder, std::string(stem) + std::string(extension), copy); !c.ok())
        return {c, {}, 0};
      source = copy;
      continue;
    }
    if (!copy.empty()) removeQuietly(copy);
    return {s, {}, 0};
  }
  return {failure(EEXIST, moveText(from, numberedName(folder, stem, extension, k))), {}, 0};
}

}  // namespace kelvaro::frontend
