/*
 * Makes an unnamed file in memory with memfd_create, writes to it through an unbuffered stream on
 * its descriptor, and reopens it for reading by its /proc/self/fd path; closing the stream in the
 * destructor frees the file.
 */
#include "engine/base/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/fatal.h"

namespace kelvaro {

MemoryFile::MemoryFile(const std::string& name) {
  // the file is read by a path through the process's descriptors
  if (::access("/proc/self/fd", X_OK) != 0)
    fatal("Could not make " + name + " in memory: /proc/self/fd cannot be read (" + std::strerror(errno) + ")");
  const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) fatal("Could not make " + name + " in memory: " + std::strerror(errno));
  stream_ = ::fdopen(fd, "w");
  if (!stream_) {
    // errno is kept before close(), which may change it, so the message names the fdopen failure.
    const int error = errno;
    ::close(fd);
    fatal("Could not make " + name + " in memory: " + std::strerror(error));
  }
  std::setvbuf(stream_, nullptr, _IONBF, 0);
  path_ = "/proc/self/fd/" + std::to_string(fd);
}

MemoryFile::~MemoryFile() {
  if (stream_) std::fclose(stream_);
}

}  // namespace kelvaro
