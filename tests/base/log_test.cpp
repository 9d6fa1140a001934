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
  log.attach(std::move(*file));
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
