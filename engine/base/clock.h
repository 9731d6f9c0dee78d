#pragma once
// Local date and time on an injectable clock, and the date and duration forms the engine prints.
#include <chrono>
#include <ctime>
#include <string>

namespace kelvaro {

using TimePoint = std::chrono::system_clock::time_point;

struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1-12
  int weekday = 4;                      // 0 = Sunday
  int hour = 0, minute = 0, second = 0;
  std::string zone = "UTC";  // abbreviation of the local time zone
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual LocalTime local(TimePoint t) const = 0;
  LocalTime localNow() const { return local(now()); }
};

// The machine's clock and time zone.
// The passes read it once per face for their throttled progress lines (tens of millions of times
// in a large run): on Linux the coarse real-time clock serves, whose few milliseconds of
// resolution are far below the second the engine prints and throttles by, at a tenth of the cost.
class SystemClock final : public Clock {
 public:
  TimePoint now() const override {
#if defined(__linux__) && defined(CLOCK_REALTIME_COARSE)
    timespec ts{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &ts) == 0)
      return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(ts.tv_sec) +
                                                                       std::chrono::nanoseconds(ts.tv_nsec)));
#endif
    return std::chrono::system_clock::now();
  }
  LocalTime local(TimePoint t) const override;
};

// A clock that stands still (tests); advance() moves it.
class FixedClock final : public Clock {
 public:
  FixedClock(TimePoint t, LocalTime lt) : t_(t), lt_(std::move(lt)) {}
  TimePoint now() const override { return t_; }
  LocalTime local(TimePoint) const override { return lt_; }
  void advance(std::chrono::milliseconds d) { t_ += d; }

 private:
  TimePoint t_;
  LocalTime lt_;
};

// "Mon, 02 Jan 2006 15:04:05 MST"
std::string formatRfc1123(const LocalTime& t);
// "Sat, Apr 04, 2026" (LDraw header date)
std::string formatHeaderDate(const LocalTime& t);
// "15:04:05 MST" (LDraw header time)
std::string formatHeaderTime(const LocalTime& t);
// "14.05.09" (working file name)
std::string formatDotTime(const LocalTime& t);
// "2006/01/02 15:04:05" (fatal error prefix, without the trailing blank)
std::string formatLogStamp(const LocalTime& t);
// elapsed time rounded to whole seconds, halves away from zero: "0s", "59s", "1m0s", "1h0m5s"
std::string formatElapsed(std::chrono::nanoseconds elapsed);

}  // namespace kelvaro
