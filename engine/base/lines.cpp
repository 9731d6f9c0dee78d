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

// The length of the text before its first line end (a line feed or a carriage return); the
// whole text when it has none.
std::size_t lineEndIn(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
  return i;
}

// The number of line ends in a text: LF, CR LF and a lone CR each end one line.
long lineEndsIn(std::string_view text) {
  long ends = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++ends;
    else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++ends;
  }
  return ends;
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
  line = 1 + lineEndsIn(bytes.substr(0, zero));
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
  afterCR_ = false;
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
    // (a line feed that completes the last block's CR LF ends no line of its own)
    const std::string why = notTextReason(afterCR_ && block[0] == '\n' ? block.substr(1) : block, line);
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
    // the line feed of a CR LF whose carriage return ended the last line (perhaps in the last block)
    if (afterCR_) {
      afterCR_ = false;
      if (buffer_[pos_] == '\n' && ++pos_ == end_) continue;
    }
    if (pos_ == end_) continue;  // a block that held only the byte-order mark
    const std::size_t take = lineEndIn(std::string_view(buffer_.data() + pos_, end_ - pos_));
    any = true;
    line.append(buffer_.data() + pos_, take);
    pos_ += take;
    if (pos_ < end_) {
      afterCR_ = buffer_[pos_++] == '\r';
      ++lineNumber_;
      return true;
    }
  }
  done_ = true;
  if (!any) return false;
  ++lineNumber_;
  return true;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  TextLines lines(text);
  for (std::string_view line; lines.next(line);) out.emplace_back(line);
  return out;
}

TextLines::TextLines(std::string_view text) : text_(text) {
  if (text_.starts_with(kUtf8Mark)) pos_ = kUtf8Mark.size();
}

bool TextLines::next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const std::string_view rest = text_.substr(pos_);
  const std::size_t take = lineEndIn(rest);
  line = rest.substr(0, take);
  pos_ += take;
  if (pos_ < text_.size()) {
    const bool cr = text_[pos_++] == '\r';
    if (cr && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }
  ++lineNumber_;
  return true;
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
