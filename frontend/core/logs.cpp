/*
 * Turns time points into local-time stamps for log file names and entry headers, builds the three
 * log paths from those stamps, and appends error entries to the interface log. An entry is put
 * together by errorEntry from entryStamp and from failureTrace of an exception pointer. writeError
 * reopens the file in append mode on every call, so no stream is held between entries.
 */
#include "frontend/core/logs.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <typeinfo>

namespace kelvaro::frontend {

namespace {

std::tm localTime(Clock::time_point t) {
  std::time_t secs = Clock::to_time_t(t);
  std::tm tm{};
  // localtime_r fills the caller's tm instead of a shared static one.
  localtime_r(&secs, &tm);
  return tm;
}

std::string format(Clock::time_point t, const char* pattern) {
  std::tm tm = localTime(t);
  char buf[64];
  // Both patterns used here give 19 characters, well within the 64-byte buffer.
  std::strftime(buf, sizeof buf, pattern, &tm);
  return buf;
}

}  // namespace

std::string logStamp(Clock::time_point t) { return format(t, "%Y-%m-%d %H.%M.%S"); }

std::string entryStamp(Clock::time_point t) {
  std::string out = format(t, "%Y-%m-%d %H:%M:%S");
  // Worked example: a time 3.25 s after the epoch gives 3250000 µs, whose remainder 250000 is
  // appended as ".250000". A negative remainder is lifted into 0 to 999999 by the next line.
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count() % 1000000;
  if (micros < 0) micros += 1000000;
  if (micros != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(micros));
    out += buf;
  }
  return out;
}

std::filesystem::path interfaceLogPath(const std::filesystem::path& logsDir, Clock::time_point start) {
  return logsDir / ("Kelvaro Interface Log " + logStamp(start) + ".txt");
}
std::filesystem::path generationLogPath(const std::filesystem::path& logsDir, Clock::time_point t) {
  return logsDir / ("Kelvaro Log " + logStamp(t) + ".txt");
}
std::filesystem::path matrixLogPath(const std::filesystem::path& logsDir, Clock::time_point t) {
  return logsDir / ("Kelvaro Matrix Log " + logStamp(t) + ".txt");
}

std::string failureTrace(std::exception_ptr failure) {
  if (!failure) return "No failure was being handled.\n";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    // typeid(e).name() names the dynamic type of the failure, in the compiler's own, possibly
    // mangled, spelling.
    return std::string("Failure (") + typeid(e).name() + "): " + e.what() + "\n";
  } catch (...) {
    return "Failure of an unknown kind.\n";
  }
}

std::string errorEntry(const std::string& explanation, Clock::time_point t, const std::string& trace) {
  std::string out = "\n\n" + entryStamp(t) + "\n";
  if (!explanation.empty()) out += "\n" + explanation + "\n";
  return out + trace;
}

void InterfaceLog::writeError(const std::string& explanation) const {
  writeError(explanation, std::current_exception());
}

void InterfaceLog::writeError(const std::string& explanation, std::exception_ptr failure) const {
  std::string entry = errorEntry(explanation, Clock::now(), failureTrace(failure));
  // When the file cannot be opened, the write on the failed stream does nothing and the entry is
  // lost.
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  out << entry;
}

}  // namespace kelvaro::frontend
