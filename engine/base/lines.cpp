#include "engine/base/lines.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kelvaro {

namespace {
constexpr std::size_t kReadBlock = std::size_t{64} << 10;
}  // namespace

bool LineReader::open(const std::filesystem::path& path) {
  close();
  error_.clear();
  lineNumber_ = 0;
  done_ = false;
  pos_ = end_ = 0;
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
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the reader keeps its own block
  buffer_.resize(kReadBlock);
  return true;
}

void LineReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool LineReader::fill() {
  pos_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  return end_ > 0;
}

bool LineReader::next(std::string& line) {
  if (!file_ || done_) return false;
  line.clear();
  bool any = false;
  while (pos_ < end_ || fill()) {
    any = true;
    const char* from = buffer_.data() + pos_;
    const std::size_t avail = end_ - pos_;
    const auto* nl = static_cast<const char*>(std::memchr(from, '\n', avail));
    const std::size_t take = nl ? static_cast<std::size_t>(nl - from) : avail;
    // the line's text alone is longer than a line may be (its end included)
    if (line.size() + take > kMaxLineBytes) {
      done_ = true;
      return false;
    }
    line.append(from, take);
    pos_ += take;
    if (nl) {
      ++pos_;
      if (line.size() + 1 > kMaxLineBytes) {
        done_ = true;
        return false;
      }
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
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::size_t withEnd = end - pos + (nl == std::string::npos ? 0 : 1);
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
