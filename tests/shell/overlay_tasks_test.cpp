// The overlay tasks as the controller composes them: requests built from the
// UI state, the snapshot taken from their sources, the header's refresh
// timer, Random's way to pairing, and the feed task against the site
// simulator from start to shutdown.
#include "shell/overlay_tasks.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/files.h"
#include "base/log.h"
#include "base/window_messages.h"
#include "overlay/loader_env.h"
#include "support/prerequisite.h"
#include "support/sim_env.h"
#include "support/site_env.h"
#include "support/ui_rig.h"
#include "ui/ui_actions.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::fakeWindow;

class OverlayTasksTest : public testing::Test, public test::uiRig {
 protected:
  OverlayTasksTest() {
    ui().mainWindow = fakeWindow::kMain;
    ui().surfaceVisible = true;
  }
};

TEST_F(OverlayTasksTest, RequestsFollowTheUiState) {
  connect("ana.discord", "Ana");  // the dashboard's PlayerKey is the roster name (Owner)
  app.ui().currentTab = overlayTab::profile;
  app.requestOverlay(false);
  EXPECT_EQ(tasks().feed().currentRequest().key(), "profile:ana.discord");
  EXPECT_EQ(win.count("setTimer"), 0);

  // A row opened from a leaderboard names its player instead of the user.
  app.ui().currentTab = overlayTab::player;
  app.ui().buildPlayer = "bogdan.discord";
  refreshNow(core());
  EXPECT_EQ(tasks().feed().currentRequest().key(), "builds:bogdan.discord");
  EXPECT_TRUE(tasks().feed().currentRequest().Force);
  EXPECT_EQ(win.count("setTimer 73 80"), 1);
  EXPECT_EQ(win.count("invalidate"), 1);

  // Hiding the window cancels the refresh; the header then stops its timer.
  app.ui().surfaceVisible = false;
  app.requestOverlay(false);
  EXPECT_FALSE(tasks().feed().refreshSnapshot().Pending);
  EXPECT_FALSE(tasks().feed().currentRequest().Force);
  panel().tickHeaderFeedback();
  EXPECT_EQ(win.count("killTimer 73"), 1);
}

TEST_F(OverlayTasksTest, ASnapshotIsTakenAnewOnlyWhenASourceChanged) {
  app.ui().currentTab = overlayTab::last10;
  const sharedSnapshot first = core().takeSnapshot();
  EXPECT_EQ(core().takeSnapshot(), first);  // the same object: nothing was copied
  EXPECT_EQ(core().currentSnapshot(), first);

  // Each source's change makes the next one new, with the next generation.
  sharedSnapshot last = first;
  const auto expectNew = [&](const char* what) {
    SCOPED_TRACE(what);
    const sharedSnapshot next = core().takeSnapshot();
    EXPECT_NE(next, last);
    EXPECT_EQ(next->Generation, last->Generation + 1);
    EXPECT_EQ(core().takeSnapshot(), next);
    last = next;
  };
  sync.ui.setStatus("Sincronizat");
  expectNew("status line");
  EXPECT_EQ(last->Sync.StatusText, "Sincronizat");
  connect("ana.discord", "Ana");
  expectNew("dashboard");
  app.ui().currentTab = overlayTab::overall;
  app.requestOverlay(false);  // another request: its content is not loaded yet
  expectNew("request");
  EXPECT_EQ(last->Content.Note, kLoadingNote);
  app.requestOverlay(true);
  expectNew("refresh");
  EXPECT_TRUE(last->Refresh.Pending);
  app.ui().currentTab = overlayTab::championship;
  app.requestOverlay(false);
  expectNew("request again");
  // A request that asks for what is shown already changes nothing.
  app.requestOverlay(false);
  EXPECT_EQ(core().takeSnapshot(), last);

  // Random's line (its task may already have ended it, which is newer still).
  sync.ui.setSiteToken("token");
  core().effects().startRandom();
  const sharedSnapshot random = core().takeSnapshot();
  EXPECT_GT(random->Generation, last->Generation);
  EXPECT_FALSE(random->RandomMessage.empty());
}

TEST_F(OverlayTasksTest, RandomWithoutAnAccountOpensPairing) {
  app.ui().currentTab = overlayTab::championship;
  app.ui().showPair = false;
  app.ui().surfaceVisible = false;
  core().effects().startRandom();
  EXPECT_EQ(app.ui().currentTab, overlayTab::profile);
  EXPECT_TRUE(app.ui().showPair);
  EXPECT_TRUE(app.ui().surfaceVisible);
  EXPECT_EQ(tasks().feed().currentRequest().Tab, overlayTab::profile);
  EXPECT_FALSE(tasks().random().randomSnapshot().first);
  EXPECT_EQ(tasks().random().randomSnapshot().second, "");
}

// The feed task against the site simulator: a tab change is loaded and
// announced, the header's refresh finishes, and shutdown ends the task.
TEST_F(OverlayTasksTest, FeedLoadsAnnouncesAndEndsWithQuit) {
  auto site = test::findSiteSim();
  QV_NEEDS(site, "the site simulator");
  ASSERT_TRUE(site->reset());
  const std::string origin = site->url();
  tasks().setLoaderFactory([origin] { return test::siteOnlyLoader(origin); });
  std::atomic<bool> companionStopped{false};
  tasks().setCompanion([&](std::stop_token ctx) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, ctx, [] { return false; });
    companionStopped = true;
  });
  tasks().startOverlayFeed();
  (void)tasks().assets().queueOverlayImage("item/3074");  // the asset task's first key starts it

  app.ui().currentTab = overlayTab::overall;
  app.requestOverlay(true);
  ASSERT_TRUE(test::waitFor([&] { return !tasks().feed().refreshSnapshot().Pending; }, 20s));
  const refreshState done = tasks().feed().refreshSnapshot();
  EXPECT_FALSE(done.Failed);
  EXPECT_NE(done.Finished, wallTime{});
  EXPECT_GE(poster.count(msgOverlayChanged), 1);
  const overlayContent shown = tasks().feed().overlayData();
  EXPECT_EQ(shown.Key, "ranks");
  EXPECT_FALSE(shown.Players.empty());
  // The outcome shows for three seconds, then the timer stops.
  panel().tickHeaderFeedback();
  EXPECT_EQ(win.count("killTimer"), 0);
  now += 3s;
  panel().tickHeaderFeedback();
  EXPECT_EQ(win.count("killTimer 73"), 1);

  quit.close();
  EXPECT_TRUE(test::waitFor([&] { return companionStopped.load(); }, 10s));
}

// Many runs never draw an icon (offline, hidden, tabs without one): the
// asset task starts with the first key there is to fetch, not before.
TEST_F(OverlayTasksTest, TheAssetTaskStartsWithTheFirstQueuedImage) {
  tasks().setLoaderFactory([] { return test::siteOnlyLoader("https://127.0.0.1:1"); });
  std::atomic<bool> ran{false};
  tasks().setCompanion([&](std::stop_token) { ran = true; });
  tasks().startOverlayFeed();
  EXPECT_FALSE(tasks().assetTaskStarted());
  (void)tasks().assets().queueOverlayImage("item/not-a-number");  // never fetched: nothing to start for
  EXPECT_FALSE(tasks().assetTaskStarted());
  (void)tasks().assets().queueOverlayImage("item/3074");
  EXPECT_TRUE(tasks().assetTaskStarted());
  EXPECT_TRUE(test::waitFor([&] { return ran.load(); }, 10s));
  quit.close();
  tasks().stopOverlayFeed();
}

// A task whose body throws ends alone: the exception's kind reaches the
// start-up log and the program goes on (an unguarded thread would end it).
TEST_F(OverlayTasksTest, ATaskThatThrowsIsContainedAndLogged) {
  const std::string logPath = dir.file("startup.log");
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(logPath));
  std::atomic<bool> ran{false};
  tasks().setLoaderFactory([] { return test::siteOnlyLoader("https://127.0.0.1:1"); });
  tasks().setCompanion([&](std::stop_token) {
    ran = true;
    throw std::length_error("asset key");
  });
  tasks().startOverlayFeed();
  (void)tasks().assets().queueOverlayImage("item/3074");
  EXPECT_TRUE(test::waitFor([&] { return ran.load(); }, 10s));
  EXPECT_TRUE(test::waitFor(
      [&] { return readFile(logPath).value_or("").find(" asset task failed: std::length_error\n") != std::string::npos; },
      10s))
      << readFile(logPath).value_or("");

  // The feed task beside it still answers a request.
  app.ui().currentTab = overlayTab::live;
  app.requestOverlay(false);
  EXPECT_TRUE(test::waitFor([&] { return poster.count(msgOverlayChanged) >= 1; }, 20s));
  quit.close();
  tasks().stopOverlayFeed();
  resetStartupLog();
}

}  // namespace
}  // namespace qv
