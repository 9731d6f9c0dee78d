#pragma once
// Programs of the build run as a user's shell would start them, but with an argument vector and
// no shell in between: what an argument holds (quotes, spaces, a leading '@') reaches the
// program unchanged.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace kelvaro::testing {

// One started run of a program: its process, and the files its standard output and error go to.
struct ProgramRun {
  pid_t pid = -1;
  std::filesystem::path out, err;
  int status = -1;  // the exit status once finished; -1 when it did not exit (a signal)
  std::string stdoutText() const { return readFile(out); }
  std::string stderrText() const { return readFile(err); }
};

// Starts `argv[0]` with the arguments `argv`, its standard output and error in the files
// out-TAG.txt and err-TAG.txt of `dir`; with `addressSpace` set, the child may map no more than
// that many bytes. A program that cannot be started exits with status 127.
inline ProgramRun startProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                               const std::string& tag, rlim_t addressSpace = RLIM_INFINITY) {
  ProgramRun run;
  run.out = dir / ("out-" + tag + ".txt");
  run.err = dir / ("err-" + tag + ".txt");
  // everything the child needs is made before the fork
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  run.pid = ::fork();
  if (run.pid == 0) {
    ::dup2(::open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    if (addressSpace != RLIM_INFINITY) {
      rlimit limit{addressSpace, addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return run;
}

// Waits for a started run to end and keeps its exit status.
inline void finishProgram(ProgramRun& run) {
  int status = 0;
  ::waitpid(run.pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program to its end (see startProgram).
inline ProgramRun runProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                             const std::string& tag = "run") {
  ProgramRun run = startProgram(argv, dir, tag);
  finishProgram(run);
  return run;
}

}  // namespace kelvaro::testing
