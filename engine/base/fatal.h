#pragma once
// Fatal errors end the run. Stages throw; the program's main prints one time-stamped line on
// standard error and exits with the status, so tests can run many generations in one process.
#include <stdexcept>
#include <string>

namespace kelvaro {

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(std::string message, int exitStatus = 1)
      : std::runtime_error(std::move(message)), status(exitStatus) {}
  int status;
};

[[noreturn]] inline void fatal(std::string message, int exitStatus = 1) {
  throw FatalError(std::move(message), exitStatus);
}

}  // namespace kelvaro
