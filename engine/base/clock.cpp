/*
 * Converts a time point to local calendar fields through localtime_r, and lays those fields out as
 * the engine's date, time, log-stamp and duration strings. The formatters read no clock
 * themselves: the caller gets one LocalTime and passes it to each. They share a zero-padding
 * helper and the name tables.
 */
#include "engine/base/clock.h"

#include <cstdio>
#include <ctime>

namespace kelvaro {
namespace {

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// The double modulo keeps the index inside the table even for out-of-range or negative fields:
// month 0 gives ((-1 % 12) + 12) % 12 = 11, "Dec".
const char* weekdayName(const LocalTime& t) { return kWeekdays[((t.weekday % 7) + 7) % 7]; }
const char* monthName(const LocalTime& t) { return kMonths[((t.month - 1) % 12 + 12) % 12]; }

}  // namespace

LocalTime SystemClock::local(TimePoint t) const {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.weekday = tm.tm_wday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  char zone[64];
  // strftime returns 0 when the abbreviation is empty or does not fit, and the zone then keeps its
  // default "UTC".
  if (std::strftime(zone, sizeof zone, "%Z", &tm) > 0) lt.zone = zone;
  return lt;
}

std::string formatRfc1123(const LocalTime& t) {
  return std::string(weekdayName(t)) + ", " + two(t.day) + " " + monthName(t) + " " + std::to_string(t.year) + " " +
         two(t.hour) + ":" + two(t.minute) + ":" + two(t.second) + " " + t.zone;
}

std::string formatHeaderDate(const LocalTime& t) {
  return std::string(weekdayName(t)) + ", " + monthName(t) + " " + two(t.day) + ", " + std::to_string(t.year);
}

std::string formatHeaderTime(const LocalTime& t) {
  return two(t.hour) + ":" + two(t.minute) + ":" + two(t.second) + " " + t.zone;
}

std::string formatDotTime(const LocalTime& t) { return two(t.hour) + "." + two(t.minute) + "." + two(t.second); }

std::string formatLogStamp(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::string formatElapsed(std::chrono::nanoseconds elapsed) {
  using namespace std::chrono;
  long long ns = elapsed.count();
  // Rounds to whole seconds, halves away from zero: 1,500,000,000 ns gives 2 and -1,500,000,000 ns
  // gives -2, while 499,999,999 ns gives 0.
  long long sec = ns >= 0 ? (ns + 500'000'000) / 1'000'000'000 : -((-ns + 500'000'000) / 1'000'000'000);
  std::string out;
  if (sec < 0) {
    out.push_back('-');
    sec = -sec;
  }
  long long h = sec / 3600, m = (sec / 60) % 60, s = sec % 60;
  if (h > 0) out += std::to_string(h) + "h";
  // Minutes appear whenever hours do, so 3605 seconds prints "1h0m5s".
  if (h > 0 || m > 0) out += std::to_string(m) + "m";
  out += std::to_string(s) + "s";
  return out;
}

}  // namespace kelvaro
