#include "base/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "support/temp_folder.h"
#include "time_zone.h"

namespace qv {
namespace {

// 2026-03-07 21:05:09.123456 in UTC.
timePoint sample() {
  using namespace std::chrono;
  return timePoint(seconds(1772917509)) + microseconds(123456);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class LogTest : public ::testing::Test {
 protected:
  test::timeZone utc{"UTC0"};
  test::tempFolder dir;
  std::string path = dir.file("startup.log");
};

TEST_F(LogTest, LineFormat) {
  logWriter log([] { return sample(); }, 4242);
  ASSERT_TRUE(log.attachPath(path));
  log.log("start 1.0.0-beta.15");
  log.logf("%s: %s", "mutex", "<nil>");
  log.log("Conexiune indisponibil\xC4\x83");
  log.detach();
  EXPECT_EQ(readFile(path), "pid=4242 2026/03/07 21:05:09.123456 start 1.0.0-beta.15\n"
                            "pid=4242 2026/03/07 21:05:09.123456 mutex: <nil>\n"
                            "pid=4242 2026/03/07 21:05:09.123456 Conexiune indisponibil\xC4\x83\n");
}

TEST_F(LogTest, DiscardsUntilOpenedAndAfterClosing) {
  logWriter log([] { return sample(); }, 1);
  EXPECT_FALSE(log.attached());
  log.log("lost before");
  ASSERT_TRUE(log.attachPath(path));
  EXPECT_TRUE(log.attached());
  log.log("kept");
  log.detach();
  log.log("lost after");
  EXPECT_EQ(readFile(path), "pid=1 2026/03/07 21:05:09.123456 kept\n");
}

TEST_F(LogTest, AppendsToAnExistingFile) {
  ASSERT_TRUE(writeFileAtomic(path, "earlier\n"));
  auto file = appendFile::open(path);
  ASSERT_TRUE(file);
  logWriter log([] { return sample(); }, 7);
  log.writeTo(std::move(*file));
  log.log("exit");
  log.detach();
  EXPECT_EQ(readFile(path), "earlier\npid=7 2026/03/07 21:05:09.123456 exit\n");
}

TEST_F(LogTest, FailedOpenKeepsDiscarding) {
  logWriter log([] { return sample(); }, 1);
  EXPECT_FALSE(log.attachPath(dir.file("missing/startup.log")));
  EXPECT_FALSE(log.attached());
  log.log("nowhere");  // must not fail or crash
}

TEST_F(LogTest, LinesFromManyThreadsNeverInterleave) {
  logWriter log(systemClock(), 99);
  ASSERT_TRUE(log.attachPath(path));
  constexpr int kThreads = 8, kLines = 300;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&log, t] {
        const std::string filler(200, static_cast<char>('a' + t));
        for (int i = 0; i < kLines; ++i) log.log("t" + std::to_string(t) + " " + std::to_string(i) + " " + filler);
      });
    }
  }
  log.detach();
  const auto all = lines(*readFile(path));
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kLines));
  std::map<int, int> next;  // per thread, lines keep their order
  for (const auto& line : all) {
    int t = -1, i = -1;
    char stamp[64];
    ASSERT_EQ(std::sscanf(line.c_str(), "pid=99 %63[0-9/] %*[0-9:.] t%d %d", stamp, &t, &i), 3) << line;
    ASSERT_EQ(line.size(), line.find(" t") + 2 + std::to_string(t).size() + 1 + std::to_string(i).size() + 1 + 200)
        << line;
    EXPECT_EQ(line.substr(line.size() - 200), std::string(200, static_cast<char>('a' + t)));
    EXPECT_EQ(i, next[t]++);
  }
}

TEST_F(LogTest, WhatAPeerSentStaysOnItsLine) {
  // A certificate subject made to look like a line of its own.
  logWriter log([] { return sample(); }, 3);
  ASSERT_TRUE(log.attachPath(path));
  log.logf("League client certificate refused (%s): %s", "does not chain to the League root",
           "subject CN=x\r\npid=3 2026/03/07 21:05:09.123456 League client certificate accepted, valid from 2020");
  log.detach();
  const auto all = lines(*readFile(path));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], "pid=3 2026/03/07 21:05:09.123456 League client certificate refused (does not chain to the "
                    "League root): subject CN=x\\r\\npid=3 2026/03/07 21:05:09.123456 League client certificate "
                    "accepted, valid from 2020");

  struct Case {
    std::string_view in, out;
  } cases[] = {
      // A backslash is escaped too, so a peer's own "\n" (two characters)
      // never reads like a line break that was escaped.
      {"plain C:\\Riot Games\\lockfile", "plain C:\\\\Riot Games\\\\lockfile"},
      {"typed \\n, \\x41 and \\u202E", "typed \\\\n, \\\\x41 and \\\\u202E"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string_view("nul\0bell\a esc\x1b del\x7f", 19), "nul\\x00bell\\x07 esc\\x1B del\\x7F"},
      {"next line \xC2\x85 line sep \xE2\x80\xA8 para \xE2\x80\xA9", "next line \\u0085 line sep \\u2028 para \\u2029"},
      {"ro \xC4\x83\xC8\x9B, not UTF-8 \xFF\xC2", "ro \xC4\x83\xC8\x9B, not UTF-8 \xFF\xC2"},
      {"\xE2\x80", "\xE2\x80"},
      {"kept \xEF\xBF\xBD \xC2\xA0 \xE2\x80\xA6 \xF0\x9F\x98\x80",
       "kept \xEF\xBF\xBD \xC2\xA0 \xE2\x80\xA6 \xF0\x9F\x98\x80"},
      // Invisible format characters: bidirectional overrides, embeddings,
      // isolates and marks would reorder what a reader sees; zero-width ones,
      // the byte order mark, the soft hyphen and tags hide text.
      {"CN=\xE2\x80\xAEtxt.exe", "CN=\\u202Etxt.exe"},
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202A\\u202B\\u202C\\u202D"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u2066\\u2067\\u2068\\u2069"},
      {"\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xE2\x80\x8E\xE2\x80\x8F", "\\u200B\\u200C\\u200D\\u200E\\u200F"},
      {"\xE2\x81\xA0\xE2\x81\xA4 \xEF\xBB\xBF \xD8\x9C \xC2\xAD", "\\u2060\\u2064 \\uFEFF \\u061C \\u00AD"},
      {"tag \xF3\xA0\x81\x81", "tag \\U000E0041"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeLogText(c.in), c.out) << c.in;
  // A real line break and the text a peer typed to look like one stay apart.
  EXPECT_NE(escapeLogText("a\nb"), escapeLogText("a\\nb"));
}

TEST_F(LogTest, ALongTextIsCutBetweenTwoCharacters) {
  struct Case {
    std::string_view in;
    std::size_t room;
    std::string_view out;
  } cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abc\xE2\x80\xA6"},
      {"\xC4\x83\xC4\x83\xC4\x83\xC4\x83", 7, "\xC4\x83\xC4\x83\xE2\x80\xA6"},    // never inside a character
      {"x\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 8, "x\xF0\x9F\x98\x80\xE2\x80\xA6"},  // nor a four-byte one
      {"ab\xE2\x80\xAE" "cd", 8, "ab\xE2\x80\xA6"},                          // nor inside an escape
      {"ab\ncd", 6, "ab\\ncd"},                                              // escapes count
      {"abcd", 2, ""},                                                       // no room even for the mark
  };
  for (const auto& c : cases) EXPECT_EQ(escapeLogText(c.in, c.room), c.out) << c.in << " in " << c.room;

  // A whole line is at most 1 KiB, however long the text.
  logWriter log([] { return sample(); }, 3);
  ASSERT_TRUE(log.attachPath(path));
  log.log("before");
  log.log(std::string(5000, 'a'));
  std::string subject = "subject CN=";
  for (int i = 0; i < 3000; ++i) subject += "\xC4\x83\n\xE2\x80\xAE";
  log.log(subject);
  log.log("after");
  log.detach();
  const auto all = lines(*readFile(path));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], "pid=3 2026/03/07 21:05:09.123456 before");
  EXPECT_EQ(all[3], "pid=3 2026/03/07 21:05:09.123456 after");
  const std::string prefix = "pid=3 2026/03/07 21:05:09.123456 ";
  EXPECT_EQ(all[1].size() + 1, kLogLineLimit);  // newline included
  // The prefix, as many letters as leave room for the mark, the mark, the newline.
  EXPECT_EQ(all[1], prefix + std::string(kLogLineLimit - prefix.size() - 3 - 1, 'a') + "\xE2\x80\xA6");
  EXPECT_LE(all[2].size() + 1, kLogLineLimit);
  EXPECT_GT(all[2].size() + 1, kLogLineLimit - 10);
  EXPECT_TRUE(all[2].ends_with("\xE2\x80\xA6"));
  EXPECT_TRUE(isValidUtf8(all[2])) << all[2];
  // Cut after a whole unit: the text before the mark ends where one ends.
  const std::string unit = "\xC4\x83\\n\\u202E";
  std::string body = all[2].substr(prefix.size() + std::string_view("subject CN=").size());
  body.resize(body.size() - 3);
  while (body.starts_with(unit)) body.erase(0, unit.size());
  EXPECT_TRUE(body.empty() || body == "\xC4\x83" || body == "\xC4\x83\\n") << body;
}

// One kind of repeating event, at pinned instants: a few lines an hour, then
// one notice, then silence until the hour ends.
TEST_F(LogTest, RepeatingEventsAreLimitedByMemoryAndByTime) {
  struct Step {
    int at;            // seconds after sample()
    bool clearFirst;   // the thing went back to normal just before
    const char* text;
    logVerdict verdict;
  } steps[] = {
      {0, false, "A", logVerdict::line},
      {10, false, "A", logVerdict::nothing},  // still remembered: no news
      {20, false, "B", logVerdict::line},
      {30, false, "A", logVerdict::nothing},
      {40, false, "C", logVerdict::line},
      {50, false, "D", logVerdict::line},
      {60, false, "E", logVerdict::line},  // five in this hour
      {70, false, "F", logVerdict::notice},
      {80, false, "G", logVerdict::nothing},  // silent until the hour ends
      {90, true, "A", logVerdict::nothing},   // back to normal: news again, but the hour is used up
      {3599, false, "H", logVerdict::nothing},
      {3600, false, "H", logVerdict::line},   // a new hour begins with this line
      {3601, false, "H", logVerdict::nothing},
      {3610, true, "H", logVerdict::line},    // news again after going back to normal
      {3620, false, "I", logVerdict::line},
      {3630, false, "J", logVerdict::line},
      {3640, true, "J", logVerdict::line},    // five: going back and forth gains nothing
      {3650, false, "K", logVerdict::notice},
      {3660, true, "L", logVerdict::nothing},
      {100, false, "M", logVerdict::line},    // the clock set back: a new hour, not a longer silence
  };
  logRepeatLimit limit("refused certificates");
  std::vector<std::string> notices;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.at) + " " + step.text);
    if (step.clearFirst) limit.clear();
    const logVerdict got = limit.note(step.text, sample() + std::chrono::seconds(step.at));
    EXPECT_EQ(got, step.verdict);
    if (got == logVerdict::notice) notices.push_back(limit.silenceNotice());
  }
  // sample() is 21:05:09.123456 UTC; the second hour began 3,600 s later.
  EXPECT_EQ(notices, (std::vector<std::string>{"further refused certificates are not logged until 22:05:09",
                                               "further refused certificates are not logged until 23:05:09"}));

  // The memory is the logOnceSet's: nine texts later, one is news again.
  logRepeatLimit many("refused certificates");
  EXPECT_EQ(many.note("A", sample()), logVerdict::line);
  for (int i = 0; i < 8; ++i) (void)many.note(std::to_string(i), sample() + std::chrono::hours(2 * (i + 1)));
  EXPECT_EQ(many.note("A", sample() + std::chrono::hours(20)), logVerdict::line);
}

TEST_F(LogTest, TheFileIsBoundedWhileItRuns) {
  logWriter log([] { return sample(); }, 8);
  ASSERT_TRUE(writeFileAtomic(path, std::string(900, 'o') + "\n"));
  ASSERT_TRUE(log.attachPath(path));
  log.rotateAbove(1000, ".previous");
  const std::string line(116, 'x');  // 150 bytes with its prefix and newline
  ASSERT_EQ(log.formatLine(sample(), line).size(), 150u);
  for (int i = 0; i < 100; ++i) log.log(line);
  log.detach();
  // 901 bytes, then one line more and it is over: moved aside, and each new
  // file takes lines until it is over 1,000 bytes (7 lines, 1,050 bytes).
  const std::string previous = readFile(path + ".previous").value();
  EXPECT_EQ(previous.size(), 1050u);
  EXPECT_EQ(lines(previous).size(), 7u);
  const std::string current = readFile(path).value();
  EXPECT_LE(current.size(), 1050u);
  EXPECT_EQ(current.size() % 150, 0u);
  // Nothing was lost but what went aside: 1 + 100 lines in all, 7 per file.
  EXPECT_EQ((100 - 1 - current.size() / 150) % 7, 0u);

  // Not asked to: the file grows as it always did.
  const std::string other = dir.file("other.log");
  logWriter plain([] { return sample(); }, 8);
  ASSERT_TRUE(plain.attachPath(other));
  for (int i = 0; i < 100; ++i) plain.log(line);
  plain.detach();
  EXPECT_EQ(fileSize(other).value(), 15000u);
  EXPECT_FALSE(fileSize(other + ".previous"));
}

TEST(LogOnceSet, NamesEachOfAFewAlternatingTextsOnce) {
  logOnceSet seen;
  EXPECT_TRUE(seen.first("subject CN=a"));
  EXPECT_FALSE(seen.first("subject CN=a"));
  EXPECT_TRUE(seen.first("subject CN=b"));
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(seen.first("subject CN=a"));
    EXPECT_FALSE(seen.first("subject CN=b"));
  }
  seen.clear();
  EXPECT_TRUE(seen.first("subject CN=b"));
  // The memory is bounded: a text nine others ago is news again.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(seen.first("subject CN=" + std::to_string(i)));
  EXPECT_TRUE(seen.first("subject CN=b"));
}

TEST_F(LogTest, ProcessWideLog) {
  resetStartupLog([] { return sample(); }, 5);
  startupLog().log("discarded");
  ASSERT_TRUE(startupLog().attachPath(path));
  startupLog().log("start");
  resetStartupLog();  // detaches
  startupLog().log("discarded too");
  EXPECT_EQ(readFile(path), "pid=5 2026/03/07 21:05:09.123456 start\n");
  EXPECT_NE(currentProcessId(), 0u);
}

}  // namespace
}  // namespace qv
