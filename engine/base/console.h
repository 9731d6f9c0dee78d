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

// A console in front of another that can keep back what is written: a run that builds once on
// trial and may start its build again keeps back what the trial wrote from the point where the
// builds may differ (`hold`), then passes it on (`release`) or drops it (`drop`); the build that
// starts again writes nothing (`mute`) until it reaches that point.
class HeldConsole final : public Console {
 public:
  explicit HeldConsole(Console& to) : to_(to) {}
  void write(std::string_view text) override {
    if (muted_) return;
    if (holding_) held_.append(text);
    else to_.write(text);
  }
  void hold() { holding_ = true; }
  void release() {
    holding_ = false;
    if (!held_.empty()) to_.write(held_);
    held_.clear();
  }
  void drop() {
    holding_ = false;
    held_.clear();
  }
  void mute(bool on) { muted_ = on; }

 private:
  Console& to_;
  std::string held_;
  bool holding_ = false, muted_ = false;
};

class CaptureConsole final : public Console {
 public:
  std::string text;
  void write(std::string_view t) override { text.append(t); }
};

}  // namespace kelvaro
