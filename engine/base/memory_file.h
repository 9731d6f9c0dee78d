#pragma once
// A file held in memory, without a name in any folder: the kernel frees it when its last
// descriptor closes, so however its process ends (a signal that cannot be caught included) it
// leaves nothing behind. It is read as any file is, through the process's own entry for its
// descriptor (`path()`).
#include <cstdio>
#include <string>

namespace kelvaro {

class MemoryFile {
 public:
  // `name` shows only in the descriptor's entry. Ends the run (FatalError) when the file cannot
  // be made or the system gives no path to read it by.
  explicit MemoryFile(const std::string& name);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // The stream to write to, unbuffered: callers write whole blocks.
  std::FILE* stream() const { return stream_; }
  // "/proc/self/fd/N": opened, it reads the file from its start
  const std::string& path() const { return path_; }

 private:
  std::FILE* stream_ = nullptr;
  std::string path_;
};

}  // namespace kelvaro
