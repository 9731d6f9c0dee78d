#pragma once
// Reading the engine's input files. A text file is read whole, line by line, whatever a line's
// length: a line ends at a line feed, a carriage return and line feed, or a carriage return alone
// (as older programs end lines), and the line end is removed; a UTF-8 byte-order mark at the
// file's start is skipped. Only regular files are read (a device or a pipe could be read for
// ever), and none larger than kMaxFileBytes. A file that cannot be read to its end is refused
// with its name, never taken as ended early.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The largest file any reader takes: 4 GiB, beyond every model the engine can build (a model
// that large needs tens of gigabytes of memory to voxelise) and every data file it reads.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{4} << 30;

class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(const std::filesystem::path& path) { open(path); }
  ~LineReader() { close(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // false when the file cannot be opened (missing, not permitted, a folder); error() says why.
  // A file that opens but is no regular file, or is larger than kMaxFileBytes, ends the run
  // (FatalError naming it).
  bool open(const std::filesystem::path& path);
  bool isOpen() const { return fd_ >= 0; }
  // the text of the system's error when open() failed
  const std::string& error() const { return error_; }
  // The next line without its line end; false at the end of the file. A file that is no text
  // (a zero byte in it: UTF-16 or binary) or that cannot be read on ends the run (FatalError
  // naming the file and the line).
  bool next(std::string& line);
  // 1-based number of the line last returned
  long lineNumber() const { return lineNumber_; }
  void close();

 private:
  // refills the buffer; false at the end of the file
  bool fill();
  [[noreturn]] void refuse(const std::string& why) const;

  int fd_ = -1;
  std::string path_;
  std::string error_;
  long lineNumber_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool done_ = false;
  bool afterCR_ = false;  // the last line ended with a carriage return: a line feed next belongs to it
  // the file is read in blocks; lines are cut from them
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
};

// The lines of a text held in memory, by the same rules, as views into the text.
class TextLines {
 public:
  explicit TextLines(std::string_view text);
  // the next line without its line end; false at the end of the text
  bool next(std::string_view& line);
  // 1-based number of the line last returned
  long lineNumber() const { return lineNumber_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  long lineNumber_ = 0;
};

// Splits a text held in memory by the same rules.
std::vector<std::string> splitLines(const std::string& text);

// Reads a whole regular file of at most kMaxFileBytes; false when it cannot (error gets a line
// naming the file and the reason: "open PATH: No such file or directory", "open PATH: is not a
// regular file", "PATH: the file is N bytes, more than ...").
bool readWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// The reason a text held whole is no text file: its start is a UTF-16 byte-order mark, or it
// holds a zero byte (UTF-16 without a mark, or binary data); "" for a text. `line` gets the line
// of the zero byte.
std::string notTextReason(std::string_view bytes, long& line);

// The text a program argument stands for: the argument itself, or for "@PATH" the contents of
// the file at PATH (how a caller passes a text longer than the system allows one argument to
// be). False when that file cannot be read; `error` then says why.
bool argumentText(const std::string& argument, std::string& text, std::string& error);

}  // namespace kelvaro
