/*
 * Checks the time texts and the conversions to and from Unix seconds at fixed instants. The
 * formatters give local time, so each test that calls them first pins the zone with a timeZone
 * object, which must live until the last formatting call. The last two tests need no zone, as they
 * compare instants and counts only.
 */
#include "base/time_format.h"

#include <gtest/gtest.h>

#include <string>

#include "time_zone.h"

namespace qv {
namespace {

using test::timeZone;

// 2026-03-07 21:05:09.123456 UTC
timePoint sample() {
  using namespace std::chrono;
  return timePoint(seconds(1772917509)) + microseconds(123456);
}

TEST(TimeFormat, TextsInUtc) {
  timeZone tz("UTC0");
  const timePoint t = sample();
  EXPECT_EQ(formatDayMonthYearTime(t), "07.03.2026 21:05");
  EXPECT_EQ(formatLogTime(t), "2026/03/07 21:05:09.123456");
  EXPECT_EQ(formatHourMinute(t), "21:05");
  EXPECT_EQ(formatHourMinuteSecond(t), "21:05:09");
}

TEST(TimeFormat, TextsAreLocalTime) {
  timeZone tz("EET-2");
  const timePoint t = sample();
  EXPECT_EQ(formatDayMonthYearTime(t), "07.03.2026 23:05");
  EXPECT_EQ(formatLogTime(t), "2026/03/07 23:05:09.123456");
  // Two more hours cross midnight: day, month and year all roll over.
  using namespace std::chrono;
  const timePoint newYear = timePoint(seconds(1767221700));  // 2025-12-31 22:55:00 UTC
  EXPECT_EQ(formatDayMonthYearTime(newYear), "01.01.2026 00:55");
}

TEST(TimeFormat, PadsEveryField) {
  timeZone tz("UTC0");
  using namespace std::chrono;
  const timePoint t = timePoint(seconds(946789323)) + microseconds(7);  // 2000-01-02 05:02:03.000007
  EXPECT_EQ(formatDayMonthYearTime(t), "02.01.2000 05:02");
  EXPECT_EQ(formatLogTime(t), "2000/01/02 05:02:03.000007");
  EXPECT_EQ(formatHourMinute(t), "05:02");
  EXPECT_EQ(formatHourMinuteSecond(t), "05:02:03");
}

#ifndef _WIN32
// The Windows C runtime rejects instants before 1970 and knows only US
// daylight-saving rules; these are native-only.
TEST(TimeFormat, DaylightSavingTime) {
  // Summer time runs from the last Sunday of March to the last Sunday of October. July is
  // therefore three hours ahead, 13:05 to 16:05, and 7 March still two, 21:05 to 23:05.
  timeZone tz("EET-2EEST,M3.5.0/3,M10.5.0/4");
  using namespace std::chrono;
  const timePoint summer = timePoint(seconds(1783688700));  // 2026-07-10 13:05:00 UTC
  EXPECT_EQ(formatHourMinute(summer), "16:05");
  EXPECT_EQ(formatHourMinute(sample()), "23:05");
}

TEST(TimeFormat, BeforeTheEpochRoundsDown) {
  timeZone tz("UTC0");
  const timePoint t = timePoint(std::chrono::microseconds(-500000));
  // Half a second before the epoch is second -1 plus 500,000 microseconds. Truncating towards zero
  // would give second 0 and a negative fraction.
  EXPECT_EQ(formatLogTime(t), "1969/12/31 23:59:59.500000");
}
#endif

TEST(TimeFormat, UnixSeconds) {
  EXPECT_EQ(unixSeconds(sample()), 1772917509);
  EXPECT_EQ(fromUnixSeconds(1772917509), timePoint(std::chrono::seconds(1772917509)));
  // Rounds down as well: -1 ms belongs to second -1, not to second 0.
  EXPECT_EQ(unixSeconds(timePoint(std::chrono::milliseconds(-1))), -1);
}

TEST(TimeFormat, ClockIsReplaceable) {
  const timePoint fixed = sample();
  wallClock clock = [fixed] { return fixed; };
  EXPECT_EQ(clock(), fixed);
  // Read before the clock under test, so that the comparison below holds without any tolerance.
  const timePoint before = systemNow();
  const timePoint now = systemClock()();
  EXPECT_LE(before, now);
}

}  // namespace
}  // namespace qv
