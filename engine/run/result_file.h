#pragma once
// A file a run makes for others to read (the working LDraw file, the temporary mosaic model).
// It is written where no other program can see it and only then given a name: the first free
// one of "<stem><extension>", "<stem>-1<extension>", "<stem>-2<extension>", ... taken without
// ever replacing an existing entry. Runs side by side in one folder thus never write into or
// read each other's files, and a run that fails before the name is given leaves nothing behind.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvaro {

class ResultFile {
 public:
  // Opens the file, unseen, in `folder`; fatal when the folder takes no new file. Where the file
  // system cannot hold an unnamed file (or `unnamed` is false) it is made under a hidden name
  // of its own, removed again unless published. `description` names the file in messages
  // ("the working file").
  ResultFile(std::string description, std::filesystem::path folder, std::string stem, std::string extension,
             bool unnamed = true);
  // an unpublished file is discarded
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // The stream to write to, unbuffered: callers write whole blocks.
  std::FILE* stream() const { return stream_; }
  // Names the complete file and closes it; returns its path. Fatal (the file discarded) when
  // anything written did not reach the file.
  std::string publish();
  // true until published or discarded
  bool isOpen() const { return stream_ != nullptr; }
  // Discards the file and ends the run: "Could not <what> <description> in <folder>: <error>".
  [[noreturn]] void fail(const std::string& what, int error);

 private:
  void discard();

  std::string description_;
  std::filesystem::path folder_;
  std::string stem_, extension_;
  std::FILE* stream_ = nullptr;
  std::string hidden_;  // the file's own name when it has one before publishing
};

// The working LDraw file, written through a large buffer into a file no other run sees until it
// is complete (a ResultFile). A file that cannot be created or written ends the run (a
// result line always means a complete file); nothing of it is left behind then.
class WorkingFile {
 public:
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

  // Opens the file in the folder of `path`; it takes the name of `path` when complete, or the
  // first free numbered name beside it ("KelvaroWorking14.05.09-1.ldr") when that is taken.
  explicit WorkingFile(const std::string& path);
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;

  void write(std::string_view text);
  // writes what is buffered and names the complete file
  void close();
  bool isOpen() const { return file_.isOpen(); }
  // the file's path once closed
  const std::string& path() const { return path_; }

 private:
  void flush();

  ResultFile file_;
  std::string path_;
  std::string buffer_;
};

}  // namespace kelvaro
