#pragma once
// Standard output of a run: every line ends with "\n" and is flushed at once, because the
// front end shows each line as it arrives. Tests capture the text instead.
#include <cstdio>
#include <string>
#include <string_view>

namespace kelvaro {

class Console {
 public:
  virtual ~Console() = default;
  // writes text as it stands (the caller supplies line breaks)
  virtual void write(std::string_view text) = 0;
  // writes text and one line break
  void line(std::string_view text) {
    std::string s(text);
    s += '\n';
    write(s);
  }
};

class StdoutConsole final : public Console {
 public:
  void write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);  // write errors on stdout are ignored
    std::fflush(stdout);
  }
};

// Standard error, flushed after every write.
class StderrConsole final : public Console {
 public:
  void write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
};

class CaptureConsole final : public Console {
 public:
  std::string text;
  void write(std::string_view t) override { text.append(t); }
};

}  // namespace kelvaro
