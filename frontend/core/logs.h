#pragma once
// The interface log and the generation logs of the desktop program: their names in the Logs
// folder and the text of an interface-log entry.
#include <chrono>
#include <exception>
#include <filesystem>
#include <string>

namespace kelvaro::frontend {

using Clock = std::chrono::system_clock;

// Local date and time as the log names write it: "2024-05-01 09.07.03".
std::string logStamp(Clock::time_point t);
// Local date and time of an entry: "2024-05-01 09:07:03", then ".123456" unless the
// microseconds are 0.
std::string entryStamp(Clock::time_point t);

std::filesystem::path interfaceLogPath(const std::filesystem::path& logsDir, Clock::time_point start);
std::filesystem::path generationLogPath(const std::filesystem::path& logsDir, Clock::time_point t);
std::filesystem::path matrixLogPath(const std::filesystem::path& logsDir, Clock::time_point t);

// What a log entry says of the failure being handled: its kind and message, or a note that
// none is being handled.
std::string failureTrace(std::exception_ptr failure);

// The whole entry: two line breaks, the time stamp, a line break, the explanation framed by line
// breaks when there is one, then the trace.
std::string errorEntry(const std::string& explanation, Clock::time_point t, const std::string& trace);

// The log of this run of the desktop program: it is only ever appended to.
class InterfaceLog {
 public:
  explicit InterfaceLog(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  // Appends one entry; the trace is that of the failure being handled (std::current_exception).
  // A log that cannot be written loses the entry and nothing else.
  void writeError(const std::string& explanation = "") const;
  // the same with the failure given (a failure met outside a handler, as in a child's run)
  void writeError(const std::string& explanation, std::exception_ptr failure) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kelvaro::frontend
