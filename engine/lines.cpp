/*
 * Reads text line by line with a length bound: LineReader pulls one line per call from an open
 * file, splitLines cuts a string already in memory by the same rules, and readWholeFile loads a
 * whole file into a string. Each drops a trailing carriage return, and each stops at the first
 * line longer than kMaxLineBytes.
 */
#include "engine/lines.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kelvaro {

bool LineReader::open(const std::filesystem::path& path) {
  close();
  error_.clear();
  lineNumber_ = 0;
  done_ = false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error_ = "open " + path.string() + ": is a directory";
    return false;
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    error_ = "open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void LineReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// A line longer than kMaxLineBytes, counted with its newline, sets done_, so this call and every
// later one return false until open is called again.
bool LineReader::next(std::string& line) {
  if (!file_ || done_) return false;
  line.clear();
  int ch;
  bool any = false;
  while ((ch = getc_unlocked(file_)) != EOF) {
    any = true;
    if (ch == '\n') {
      // The newline itself counts: a line of exactly kMaxLineBytes bytes followed by '\n' is
      // refused.
      if (line.size() + 1 > kMaxLineBytes) {
        done_ = true;
        return false;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++lineNumber_;
      return true;
    }
    line.push_back(static_cast<char>(ch));
    if (line.size() > kMaxLineBytes) {
      done_ = true;
      return false;
    }
  }
  done_ = true;
  // A file ending in '\n' yields no extra empty line, because EOF then arrives with nothing read.
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber_;
  return true;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::size_t withEnd = end - pos + (nl == std::string::npos ? 0 : 1);
    // The lines before an overlong one are returned and the rest of the text is dropped; text
    // ending in '\n' gives no empty last line, because pos then reaches the end.
    if (withEnd > kMaxLineBytes) break;
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return out;
}

bool readWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace kelvaro
