#pragma once
// Line reading for the engine's text files: the line feed and a carriage return before it are
// removed, and a line longer than 65,536 bytes (line end included) ends the file.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro {

inline constexpr std::size_t kMaxLineBytes = 65536;

class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(const std::filesystem::path& path) { open(path); }
  ~LineReader() { close(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool open(const std::filesystem::path& path);
  bool isOpen() const { return file_ != nullptr; }
  // the text of the system's error when open() failed
  const std::string& error() const { return error_; }
  // next line without its line end; false at the end of the file or at an over-long line
  bool next(std::string& line);
  // 1-based number of the line last returned
  long lineNumber() const { return lineNumber_; }
  void close();

 private:
  // refills the buffer; false at the end of the file
  bool fill();

  std::FILE* file_ = nullptr;
  std::string error_;
  long lineNumber_ = 0;
  bool done_ = false;
  // the file is read in blocks; lines are cut from them
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
};

// Splits a text held in memory by the same rules.
std::vector<std::string> splitLines(const std::string& text);

// Reads a whole file; false when it cannot be opened (error gets the system's message).
bool readWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// The text a program argument stands for: the argument itself, or for "@PATH" the contents of
// the file at PATH (how a caller passes a text longer than the system allows one argument to
// be). False when that file cannot be read; `error` then says why.
bool argumentText(const std::string& argument, std::string& text, std::string& error);

}  // namespace kelvaro
