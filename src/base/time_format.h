// Wall-clock time and the local-time texts the program shows and logs.
// Code that needs "now" takes a wallClock, so tests can pin the instant.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv {

using timePoint = std::chrono::system_clock::time_point;
using wallClock = std::function<timePoint()>;

// The real wall clock.
timePoint systemNow();
wallClock systemClock();

// Broken-down local time of an instant, microseconds included.
struct localDateTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
  int microsecond = 0;
};

// Local time in the process's time zone; nothing when the platform cannot
// represent the instant.
std::optional<localDateTime> localTime(timePoint t);

// "07.03.2026 21:05": the last-sync text.
std::string formatDayMonthYearTime(timePoint t);
// "2026/03/07 21:05:09.123456": the log's time stamp.
std::string formatLogTime(timePoint t);
// "21:05"
std::string formatHourMinute(timePoint t);
// "21:05:09"
std::string formatHourMinuteSecond(timePoint t);

// Unix seconds, as stored in files.
std::int64_t unixSeconds(timePoint t);
timePoint fromUnixSeconds(std::int64_t seconds);

}  // namespace qv
