// The feed and Random as the window sees them: requests built from the UI
// state, the header's refresh timer, Random's way to pairing, and the feed
// task against the site simulator from start to shutdown.
#include "shell/overlay_parts.h"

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

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::fakeWindow;

class OverlayPartsTest : public testing::Test, public test::uiRig<overlayParts> {
 protected:
  OverlayPartsTest() {
    ui().mainWindow = fakeWindow::kMain;
    ui().surfaceVisible = true;
  }
};

TEST_F(OverlayPartsTest, RequestsFollowTheUiState) {
  connect("ana.discord", "Ana");  // the dashboard's PlayerKey is the roster name (Owner)
  app.ui().currentTab = overlayTab::profile;
  parts.requestOverlay(false);
  EXPECT_EQ(parts.feed().currentRequest().key(), "profile:ana.discord");
  EXPECT_EQ(win.count("setTimer"), 0);

  // A row opened from a leaderboard names its player instead of the user.
  app.ui().currentTab = overlayTab::player;
  app.ui().buildPlayer = "bogdan.discord";
  parts.requestOverlay(true);
  EXPECT_EQ(parts.feed().currentRequest().key(), "builds:bogdan.discord");
  EXPECT_TRUE(parts.feed().currentRequest().Force);
  EXPECT_EQ(win.count("setTimer 73 80"), 1);
  EXPECT_EQ(win.count("invalidate"), 1);

  // Hiding the window cancels the refresh; the header then stops its timer.
  app.ui().surfaceVisible = false;
  parts.requestOverlay(false);
  EXPECT_FALSE(parts.feed().refreshSnapshot().Pending);
  EXPECT_FALSE(parts.feed().currentRequest().Force);
  parts.tickHeaderFeedback();
  EXPECT_EQ(win.count("killTimer 73"), 1);
}

TEST_F(OverlayPartsTest, ASnapshotIsTakenAnewOnlyWhenASourceChanged) {
  app.ui().currentTab = overlayTab::last10;
  const sharedSnapshot first = parts.takeSnapshot();
  EXPECT_EQ(parts.takeSnapshot(), first);  // the same object: nothing was copied
  EXPECT_EQ(parts.currentSnapshot(), first);

  // Each source's change makes the next one new, with the next generation.
  sharedSnapshot last = first;
  const auto expectNew = [&](const char* what) {
    SCOPED_TRACE(what);
    const sharedSnapshot next = parts.takeSnapshot();
    EXPECT_NE(next, last);
    EXPECT_EQ(next->Generation, last->Generation + 1);
    EXPECT_EQ(parts.takeSnapshot(), next);
    last = next;
  };
  sync.ui.setStatus("Sincronizat");
  expectNew("status line");
  EXPECT_EQ(last->Sync.StatusText, "Sincronizat");
  connect("ana.discord", "Ana");
  expectNew("dashboard");
  app.ui().currentTab = overlayTab::overall;
  parts.requestOverlay(false);  // another request: its content is not loaded yet
  expectNew("request");
  EXPECT_EQ(last->Content.Note, kLoadingNote);
  parts.requestOverlay(true);
  expectNew("refresh");
  EXPECT_TRUE(last->Refresh.Pending);
  app.ui().currentTab = overlayTab::championship;
  parts.requestOverlay(false);
  expectNew("request again");
  // A request that asks for what is shown already changes nothing.
  parts.requestOverlay(false);
  EXPECT_EQ(parts.takeSnapshot(), last);

  // Random's line (its task may already have ended it, which is newer still).
  sync.ui.setSiteToken("token");
  parts.startRandom();
  const sharedSnapshot random = parts.takeSnapshot();
  EXPECT_GT(random->Generation, last->Generation);
  EXPECT_FALSE(random->RandomMessage.empty());
}

TEST_F(OverlayPartsTest, RandomWithoutAnAccountOpensPairing) {
  app.ui().currentTab = overlayTab::championship;
  app.ui().showPair = false;
  app.ui().surfaceVisible = false;
  parts.startRandom();
  EXPECT_EQ(app.ui().currentTab, overlayTab::profile);
  EXPECT_TRUE(app.ui().showPair);
  EXPECT_TRUE(app.ui().surfaceVisible);
  EXPECT_EQ(parts.feed().currentRequest().Tab, overlayTab::profile);
  EXPECT_FALSE(parts.random().randomSnapshot().first);
  EXPECT_EQ(parts.random().randomSnapshot().second, "");
}

// The feed task against the site simulator: a tab change is loaded and
// announced, the header's refresh finishes, and shutdown ends the task.
TEST_F(OverlayPartsTest, FeedLoadsAnnouncesAndEndsWithQuit) {
  auto site = test::findSiteSim();
  QV_NEEDS(site, "the site simulator");
  ASSERT_TRUE(site->reset());
  const std::string origin = site->url();
  parts.setLoaderFactory([origin] { return test::siteOnlyLoader(origin); });
  std::atomic<bool> companionStopped{false};
  parts.setCompanion([&](std::stop_token ctx) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, ctx, [] { return false; });
    companionStopped = true;
  });
  parts.startOverlayFeed();
  (void)parts.assets().queueOverlayImage("item/3074");  // the asset task's first key starts it

  app.ui().currentTab = overlayTab::overall;
  parts.requestOverlay(true);
  ASSERT_TRUE(test::waitFor([&] { return !parts.feed().refreshSnapshot().Pending; }, 20s));
  const refreshState done = parts.feed().refreshSnapshot();
  EXPECT_FALSE(done.Failed);
  EXPECT_NE(done.Finished, wallTime{});
  EXPECT_GE(poster.count(msgOverlayChanged), 1);
  const overlayContent shown = parts.feed().overlayData();
  EXPECT_EQ(shown.Key, "ranks");
  EXPECT_FALSE(shown.Players.empty());
  // The outcome shows for three seconds, then the timer stops.
  parts.tickHeaderFeedback();
  EXPECT_EQ(win.count("killTimer"), 0);
  now += 3s;
  parts.tickHeaderFeedback();
  EXPECT_EQ(win.count("killTimer 73"), 1);

  quit.close();
  EXPECT_TRUE(test::waitFor([&] { return companionStopped.load(); }, 10s));
}

// Many runs never draw an icon (offline, hidden, tabs without one): the
// asset task starts with the first key there is to fetch, not before.
TEST_F(OverlayPartsTest, TheAssetTaskStartsWithTheFirstQueuedImage) {
  parts.setLoaderFactory([] { return test::siteOnlyLoader("https://127.0.0.1:1"); });
  std::atomic<bool> ran{false};
  parts.setCompanion([&](std::stop_token) { ran = true; });
  parts.startOverlayFeed();
  EXPECT_FALSE(parts.assetTaskStarted());
  (void)parts.assets().queueOverlayImage("item/not-a-number");  // never fetched: nothing to start for
  EXPECT_FALSE(parts.assetTaskStarted());
  (void)parts.assets().queueOverlayImage("item/3074");
  EXPECT_TRUE(parts.assetTaskStarted());
  EXPECT_TRUE(test::waitFor([&] { return ran.load(); }, 10s));
  quit.close();
  parts.stopOverlayFeed();
}

// A task whose body throws ends alone: the exception's kind reaches the
// start-up log and the program goes on (an unguarded thread would end it).
TEST_F(OverlayPartsTest, ATaskThatThrowsIsContainedAndLogged) {
  const std::string logPath = dir.file("startup.log");
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(logPath));
  std::atomic<bool> ran{false};
  parts.setLoaderFactory([] { return test::siteOnlyLoader("https://127.0.0.1:1"); });
  parts.setCompanion([&](std::stop_token) {
    ran = true;
    throw std::length_error("asset key");
  });
  parts.startOverlayFeed();
  (void)parts.assets().queueOverlayImage("item/3074");
  EXPECT_TRUE(test::waitFor([&] { return ran.load(); }, 10s));
  EXPECT_TRUE(test::waitFor(
      [&] { return readFile(logPath).value_or("").find(" asset task failed: std::length_error\n") != std::string::npos; },
      10s))
      << readFile(logPath).value_or("");

  // The feed task beside it still answers a request.
  app.ui().currentTab = overlayTab::live;
  parts.requestOverlay(false);
  EXPECT_TRUE(test::waitFor([&] { return poster.count(msgOverlayChanged) >= 1; }, 20s));
  quit.close();
  parts.stopOverlayFeed();
  resetStartupLog();
}

}  // namespace
}  // namespace qv
