/*
 * Turns clock instants into local date parts, fixed-format texts and Unix seconds. The formatters
 * go through localTime and print zeros for every field when it has no answer, so a failed
 * conversion still yields text.
 */
#include "base/time_format.h"

#include <ctime>

#include "base/text.h"

namespace qv {

timePoint systemNow() { return std::chrono::system_clock::now(); }

wallClock systemClock() { return &systemNow; }

std::optional<localDateTime> localTime(timePoint t) {
  using namespace std::chrono;
  // Whole seconds rounded down, so instants before 1970 keep a positive
  // microsecond part.
  const auto secs = floor<seconds>(t);
  // A quarter of a second before 1970 gives secs = -1 and micros = 750000.
  const auto micros = duration_cast<microseconds>(t - secs).count();
  const std::time_t tt = static_cast<std::time_t>(secs.time_since_epoch().count());
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &tt) != 0) return std::nullopt;
#else
  if (localtime_r(&tt, &tm) == nullptr) return std::nullopt;
#endif
  // tm counts years from 1900 and months from 0.
  return localDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min,         tm.tm_sec,     static_cast<int>(micros)};
}

std::string formatDayMonthYearTime(timePoint t) {
  const auto lt = localTime(t).value_or(localDateTime{});
  return stringPrintf("%02d.%02d.%04d %02d:%02d", lt.day, lt.month, lt.year, lt.hour, lt.minute);
}

std::string formatLogTime(timePoint t) {
  const auto lt = localTime(t).value_or(localDateTime{});
  return stringPrintf("%04d/%02d/%02d %02d:%02d:%02d.%06d", lt.year, lt.month, lt.day, lt.hour, lt.minute, lt.second,
                      lt.microsecond);
}

std::string formatHourMinute(timePoint t) {
  const auto lt = localTime(t).value_or(localDateTime{});
  return stringPrintf("%02d:%02d", lt.hour, lt.minute);
}

std::string formatHourMinuteSecond(timePoint t) {
  const auto lt = localTime(t).value_or(localDateTime{});
  return stringPrintf("%02d:%02d:%02d", lt.hour, lt.minute, lt.second);
}

// Rounds down rather than toward zero: half a second before 1970 is -1, not 0.
std::int64_t unixSeconds(timePoint t) {
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

// Gives the start of that second; a fraction dropped by unixSeconds does not come back.
timePoint fromUnixSeconds(std::int64_t seconds) { return timePoint(std::chrono::seconds(seconds)); }

}  // namespace qv
