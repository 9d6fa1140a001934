// Start-up before the window: data folder, log rotation, the activation wait
// and start-up failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "support/temp_folder.h"
#include "shell/startup.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(DataFolder, PrefersLocalAppData) {
#ifdef _WIN32
  EXPECT_EQ(dataFolderFrom("C:\\Users\\ana\\AppData\\Local", std::string("C:\\Roaming")),
            "C:\\Users\\ana\\AppData\\Local\\Tessomardel");
  EXPECT_EQ(dataFolderFrom("", std::string("C:\\Users\\ana\\AppData\\Roaming")),
            "C:\\Users\\ana\\AppData\\Roaming\\Tessomardel");
#else
  EXPECT_EQ(dataFolderFrom("/home/ana/local", std::string("/home/ana/roaming")), "/home/ana/local/Tessomardel");
  EXPECT_EQ(dataFolderFrom("", std::string("/home/ana/roaming/")), "/home/ana/roaming/Tessomardel");
#endif
  // With neither folder known the result is the bare name, a path relative to the working
  // directory; an unset and an empty fallback count the same.
  EXPECT_EQ(dataFolderFrom("", std::nullopt), "Tessomardel");
  EXPECT_EQ(dataFolderFrom("", std::string()), "Tessomardel");
}

class StartupLogTest : public testing::Test {
 protected:
  // The clock and process id are fixed, so a test can rebuild an expected line byte for byte with
  // formatLine.
  StartupLogTest() : log(fixedClock(), 4242) {}

  static wallClock fixedClock() {
    return [] { return std::chrono::system_clock::from_time_t(1772913909) + 123456us; };
  }

  // Two levels below the temporary folder, so opening the log has to create the parent as well.
  std::string folder() const { return dir.file("Local/Tessomardel"); }
  std::string logPath() const { return folder() + "/startup.log"; }

  // Declared before log so that it is destroyed after it: the writer goes first, while the folder
  // object still exists.
  test::tempFolder dir;
  logWriter log;
};

TEST_F(StartupLogTest, CreatesTheFolderAndLogsStartAndExit) {
  // openStartupLog attaches log and writes the start line; the callable it returns writes the exit
  // line and detaches.
  auto close = openStartupLog(folder(), log);
  ASSERT_TRUE(log.attached());
  log.log("window visible");
  close();
  EXPECT_FALSE(log.attached());
  const std::string text = readFile(logPath()).value();
  EXPECT_EQ(text, log.formatLine(fixedClock()(), "start 1.0.0-beta.15") +
                      log.formatLine(fixedClock()(), "window visible") + log.formatLine(fixedClock()(), "exit"));
  EXPECT_TRUE(text.starts_with("pid=4242 "));
}

TEST_F(StartupLogTest, ALogAboveTheLimitIsMovedAside) {
  ASSERT_TRUE(createPrivateDirs(folder()));
  // One byte over 262144, the size the next test expects to be kept; the pair pins the comparison
  // as strictly greater.
  const std::string old(262145, 'a');
  ASSERT_TRUE(writeFileAtomic(logPath(), old));
  // An earlier .previous file must not stop the move: its content is replaced by the newer log.
  ASSERT_TRUE(writeFileAtomic(logPath() + ".previous", "older"));
  // The returned callable is invoked at once, so the new log holds just the start and exit lines,
  // hence the 1000-byte bound below.
  openStartupLog(folder(), log)();
  EXPECT_EQ(readFile(logPath() + ".previous").value(), old);
  EXPECT_TRUE(readFile(logPath()).value().find("start 1.0.0-beta.15") != std::string::npos);
  EXPECT_LT(fileSize(logPath()).value(), 1000u);
}

TEST_F(StartupLogTest, ALogAtTheLimitIsKept) {
  ASSERT_TRUE(createPrivateDirs(folder()));
  const std::string old(262144, 'a');
  ASSERT_TRUE(writeFileAtomic(logPath(), old));
  openStartupLog(folder(), log)();
  const std::string text = readFile(logPath()).value();
  EXPECT_TRUE(text.starts_with(old));
  EXPECT_TRUE(text.find("start 1.0.0-beta.15", old.size()) != std::string::npos);
  EXPECT_FALSE(fileSize(logPath() + ".previous").has_value());
}

TEST_F(StartupLogTest, ALongRunMovesTheLogAsideTooAndKeepsItBounded) {
  auto close = openStartupLog(folder(), log);
  // A peer that makes the program log a refusal every few seconds, for days.
  const std::string refusal = "live game certificate refused (does not chain to the League root): subject CN=" +
                              std::string(400, 'x');
  // Each message is over 400 bytes, so 4000 of them pass 1.6 million bytes and the log has to be
  // moved while it is still open, not just at the next start.
  for (int i = 0; i < 4000; ++i) log.log(refusal + std::to_string(i));
  close();
  // The four-digit suffix gives the length of the longest line the loop writes, whose last number
  // is 3999. The bounds below allow one such line past the limit.
  const std::uint64_t line = log.formatLine(fixedClock()(), refusal + "1000").size();
  EXPECT_LE(fileSize(logPath()).value(), kRunningLogLimit + line);
  EXPECT_GT(fileSize(logPath() + ".previous").value(), kRunningLogLimit);
  EXPECT_LE(fileSize(logPath() + ".previous").value(), kRunningLogLimit + line);
  EXPECT_TRUE(readFile(logPath()).value().ends_with("exit\n"));
}

TEST_F(StartupLogTest, NoFolderMeansNoLogAndNoFailure) {
  // A plain file at Local makes it impossible to create a folder beneath it, which forces the open
  // to fail.
  ASSERT_TRUE(writeFileAtomic(dir.file("Local"), "a file where the folder should be"));
  auto close = openStartupLog(folder(), log);
  EXPECT_FALSE(log.attached());
  log.log("discarded");
  close();
  EXPECT_FALSE(readFile(logPath()).has_value());
}

TEST_F(StartupLogTest, StartupErrorLogsTheStageAndShowsTheMessage) {
  auto close = openStartupLog(folder(), log);
  std::vector<std::string> shown;
  const auto show = [&](const std::string& m) { shown.push_back(m); };
  startupError(stageName(startupStage::activationTimeout), nullptr, stageMessage(startupStage::activationTimeout),
               show, log);
  const error cause("Access is denied.");
  startupError(stageName(startupStage::mutex), &cause, stageMessage(startupStage::mutex), show, log);
  close();
  const std::string text = readFile(logPath()).value();
  EXPECT_NE(text.find(" activation timeout: <nil>\n"), std::string::npos);
  EXPECT_NE(text.find(" mutex: Access is denied.\n"), std::string::npos);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].starts_with("Quarvelin rulează deja, dar încă nu răspunde."));
  EXPECT_EQ(shown[1], "Quarvelin nu poate inițializa pornirea. Detalii în %LOCALAPPDATA%\\Tessomardel\\startup.log.");
}

TEST(StartupStages, NamesAndMessages) {
  EXPECT_STREQ(stageName(startupStage::windowClass), "window class");
  EXPECT_STREQ(stageName(startupStage::createWindow), "create window");
  EXPECT_STREQ(stageMessage(startupStage::windowClass),
               "Quarvelin nu poate inițializa fereastra. Detalii în %LOCALAPPDATA%\\Tessomardel\\startup.log.");
  EXPECT_STREQ(stageMessage(startupStage::createWindow),
               "Quarvelin nu poate deschide fereastra. Detalii în %LOCALAPPDATA%\\Tessomardel\\startup.log.");
}

// A clock that only moves when the fake sleep runs.
struct manualTime {
  // Starts at the clock's epoch, so time_since_epoch later reads as the total time elapsed.
  std::chrono::steady_clock::time_point now{};
  std::vector<std::chrono::nanoseconds> sleeps;
  // The lambdas from clock and sleep hold this, so the manualTime must stay in place until
  // awaitActivation has returned.
  auto clock() {
    return [this] { return now; };
  }
  auto sleep() {
    return [this](std::chrono::nanoseconds d) {
      sleeps.push_back(d);
      now += d;
    };
  }
};

TEST(AwaitActivation, RetriesEveryHundredMillisecondsUntilAnAnswer) {
  manualTime t;
  int attempts = 0;
  EXPECT_TRUE(awaitActivation([&] { return ++attempts == 4; }, t.clock(), t.sleep(), 10s));
  EXPECT_EQ(attempts, 4);
  // Three sleeps for four attempts: the wait comes between attempts and not after the successful
  // one.
  EXPECT_EQ(t.sleeps, (std::vector<std::chrono::nanoseconds>(3, 100ms)));
}

TEST(AwaitActivation, AnImmediateAnswerNeverSleeps) {
  manualTime t;
  EXPECT_TRUE(awaitActivation([] { return true; }, t.clock(), t.sleep(), 10s));
  EXPECT_TRUE(t.sleeps.empty());
}

TEST(AwaitActivation, GivesUpAtTheLimitWithAShorterLastSleep) {
  manualTime t;
  int attempts = 0;
  EXPECT_FALSE(awaitActivation([&] { return ++attempts, false; }, t.clock(), t.sleep(), 250ms));
  // The last sleep is cut to what is left, 250 - 200 = 50 ms. Attempts fall at 0, 100, 200 and 250
  // ms, so there is one final try at the limit itself.
  EXPECT_EQ(t.sleeps, (std::vector<std::chrono::nanoseconds>{100ms, 100ms, 50ms}));
  EXPECT_EQ(attempts, 4);
}

TEST(AwaitActivation, TenSecondsOfSilence) {
  manualTime t;
  int attempts = 0;
  EXPECT_FALSE(awaitActivation([&] { return ++attempts, false; }, t.clock(), t.sleep(), kActivationLimit));
  // 10 s in steps of 100 ms is 100 sleeps, plus the first attempt made before any sleep.
  EXPECT_EQ(attempts, 101);
  EXPECT_EQ(t.now.time_since_epoch(), std::chrono::nanoseconds(10s));
}

TEST(AwaitActivation, SlowAttemptsCountAgainstTheLimit) {
  manualTime t;
  int attempts = 0;
  // Each attempt itself takes 4 s (a window that does not answer in time).
  EXPECT_FALSE(awaitActivation([&] { ++attempts; t.now += 4s; return false; }, t.clock(), t.sleep(), 10s));
  // Attempts run from 0 to 4 s, 4.1 to 8.1 s and 8.2 to 12.2 s, with 100 ms sleeps between; the
  // third ends past 10 s, so no fourth starts.
  EXPECT_EQ(attempts, 3);
}

}  // namespace
}  // namespace qv
