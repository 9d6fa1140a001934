// The loader against the site simulator, and the feed's refresh rules.
#include "overlay/overlay_feed.h"

#include <gtest/gtest.h>

#include "overlay/loader_env.h"
#include "support/prerequisite.h"
#include "support/site_env.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// Counts the wake-ups the feed sends to the surfaces, so a test can tell a published change from a
// quiet turn.
struct nullPoster : uiPoster {
  int posts = 0;
  void post(unsigned) override { ++posts; }
};

// Each test starts with a reset simulator and moves time by hand through now_, so cache ages are
// exact and no test waits.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto found = test::findSiteSim();
    QV_NEEDS(found, "the site simulator");
    sim_ = std::move(*found);
    ASSERT_TRUE(sim_->reset());
  }
  overlayLoader loader() {
    overlayLoader l = test::siteOnlyLoader(sim_->url());
    // Captures the fixture, not the loader, so the clock keeps working after the loader is
    // returned, and a change to now_ is seen at the next load.
    l.Now = [this] { return now_; };
    return l;
  }
  // Requests the simulator has received for the leaderboard; a difference between two counts shows
  // whether a load went to the site or was answered from the cache.
  int players() const { return sim_->count("/api/players"); }

  std::optional<test::siteSim> sim_;
  // Kept away from zero, because a zero load time in the content stands for no good load.
  wallTime now_ = wallTime{} + 1'000'000s;
};

TEST_F(LoaderTest, CacheLifetimeForceAndFailure) {
  auto l = loader();
  const int before = players();
  auto ranks = l.load({}, {.Tab = overlayTab::last10, .Visible = true});
  EXPECT_EQ(ranks.Key, "ranks");
  EXPECT_FALSE(ranks.Players.empty());
  EXPECT_EQ(ranks.At, now_);
  // Content is reused below 60 seconds of age: at 59 the cache answers, and one second later the
  // site is asked again.
  now_ += 59s;
  EXPECT_EQ(l.load({}, {.Tab = overlayTab::overall}).Players.size(), ranks.Players.size());  // same key, from the cache
  EXPECT_EQ(players(), before + 1);
  now_ += 1s;
  (void)l.load({}, {.Tab = overlayTab::overall});
  EXPECT_EQ(players(), before + 2);
  now_ += 1s;
  (void)l.load({}, {.Tab = overlayTab::last10, .Force = true});
  EXPECT_EQ(players(), before + 3);

  // The time of the last good load, which a failed load must leave in place so that the age shown
  // is that of the data.
  const wallTime good = now_;
  ASSERT_TRUE(sim_->rules(R"([{"path": "/api/players", "status": 500}])"));
  now_ += 1s;
  auto failed = l.load({}, {.Tab = overlayTab::last10, .Force = true});
  EXPECT_TRUE(failed.Failed);
  EXPECT_EQ(failed.Note, "Conexiune indisponibilă");
  EXPECT_EQ(failed.At, good);
  EXPECT_EQ(failed.Players.size(), ranks.Players.size());  // the last good data
  ASSERT_TRUE(sim_->rules("[]"));
  // The good data is now 60 seconds old but the failed attempt only 59, so no request goes out:
  // the wait runs from the last attempt, and a site that is down is not asked at every load.
  now_ += 59s;
  EXPECT_TRUE(l.load({}, {.Tab = overlayTab::overall}).Failed);  // a failed attempt counts as one
  EXPECT_EQ(players(), before + 4);

  // Profile: the ranks data under its own key.
  auto profile = l.load({}, {.Tab = overlayTab::profile, .Player = "ana"});
  EXPECT_EQ(profile.Key, "profile:ana");
  // No new request was needed: the failure comes with the shared ranks data.
  EXPECT_TRUE(profile.Failed);
}

TEST_F(LoaderTest, SourcesAndNotes) {
  // The reply for kayn names another champion. It is well formed and says ok, yet the load must
  // fail, or builds would be shown under the wrong champion.
  ASSERT_TRUE(sim_->seed(R"({"recommendations": {"kayn": {"ok": true, "champion": "kaisa"}}})"));
  auto l = loader();
  EXPECT_TRUE(l.load({}, {.Tab = overlayTab::recommendations, .Champion = "kayn"}).Failed);
  EXPECT_FALSE(l.load({}, {.Tab = overlayTab::recommendations, .Champion = "kaisa"}).Failed);
  EXPECT_EQ(sim_->count("/api/build-recommendations?champion=kaisa"), 1);

  EXPECT_EQ(l.load({}, {.Tab = overlayTab::player}).Note, "Conectează contul din aplicație");
  auto history = l.load({}, {.Tab = overlayTab::player, .Player = "ana.discord"});
  ASSERT_EQ(history.Builds.size(), 2u);
  EXPECT_EQ(history.Builds[0].Items.size(), 7u);
  EXPECT_EQ(history.Builds[1].Items, (itemList{6655, 3020, 3285}));
  (void)l.load({}, {.Tab = overlayTab::player, .Player = "Ana Maria/x"});
  // The slash in the name is escaped, so the request still reaches the player route with one name.
  EXPECT_EQ(sim_->count("/api/player/Ana%20Maria%2Fx?limit=10"), 1);

  auto live = l.load({}, {.Tab = overlayTab::live});
  EXPECT_EQ(live.Note, "Niciun meci detectat");
  // No running game is a normal state with a note of its own, not a failure, and the series from
  // the site still arrives.
  EXPECT_FALSE(live.Failed);
  ASSERT_TRUE(live.Series);
  EXPECT_EQ(live.Series->ID, "42");
}

TEST_F(LoaderTest, CacheBound) {
  auto l = loader();
  for (int i = 0; i < 24; ++i) (void)l.load({}, {.Tab = overlayTab::player, .Player = "p" + std::to_string(i)});
  EXPECT_EQ(l.Cache.size(), 24u);
  (void)l.load({}, {.Tab = overlayTab::player, .Player = "p0"});  // known key: kept
  EXPECT_EQ(l.Cache.size(), 24u);
  (void)l.load({}, {.Tab = overlayTab::player, .Player = "new"});
  // The cache holds at most 24 keys. A new key beyond that empties it, and the attempt times with
  // it, before the new entry goes in; no single oldest entry is picked out.
  EXPECT_EQ(l.Cache.size(), 1u);
  EXPECT_EQ(l.Attempts.size(), 1u);
}

TEST_F(LoaderTest, FeedRefreshRules) {
  auto l = loader();
  nullPoster poster;
  wallTime now = wallTime{} + 5000s;
  // The feed reads this clock while the loader reads now_, so the finishing time checked below can
  // only be the feed's own.
  overlayFeed feed([&] { return now; });
  const overlayWish ranks{.currentTab = overlayTab::last10, .surfaceVisible = true};

  // Double press: one refresh, with the first id.
  EXPECT_TRUE(feed.requestOverlay(ranks, true));
  const auto first = feed.refreshSnapshot();
  EXPECT_TRUE(first.Pending);
  EXPECT_FALSE(feed.requestOverlay(ranks, true));
  EXPECT_EQ(feed.refreshSnapshot().ID, first.ID);
  // A plain request for the same tab keeps the force and the refresh.
  EXPECT_TRUE(feed.requestOverlay(ranks, false));  // still carries the refresh
  EXPECT_TRUE(feed.currentRequest().Force);
  EXPECT_EQ(feed.currentRequest().RefreshID, first.ID);
  EXPECT_EQ(feed.overlayData().Note, "Se încarcă…");
  now += 1s;
  // A turn loads the current request through the loader, publishes the content, ends the pending
  // refresh and wakes the surfaces once.
  EXPECT_TRUE(feed.turn({}, l, poster));
  auto done = feed.refreshSnapshot();
  EXPECT_FALSE(done.Pending);
  EXPECT_EQ(done.Finished, now);
  EXPECT_EQ(feed.overlayData().Key, "ranks");
  EXPECT_EQ(poster.posts, 1);

  // Hiding cancels; nothing loads while hidden; the late load finishes nothing.
  EXPECT_TRUE(feed.requestOverlay({.currentTab = overlayTab::championship, .surfaceVisible = true}, true));
  const auto pending = feed.refreshSnapshot();
  overlayWish hidden{.currentTab = overlayTab::championship, .surfaceVisible = false};
  EXPECT_FALSE(feed.requestOverlay(hidden, false));
  EXPECT_FALSE(feed.refreshSnapshot().Pending);
  // The id moves on when the refresh is cancelled, so a load that still carries the old id no
  // longer matches.
  EXPECT_GT(feed.refreshSnapshot().ID, pending.ID);
  EXPECT_FALSE(feed.turn({}, l, poster));
  EXPECT_EQ(poster.posts, 1);

  // Two quick tab switches: only the final tab's content is published.
  (void)feed.requestOverlay({.currentTab = overlayTab::championship, .surfaceVisible = true}, false);
  (void)feed.requestOverlay({.currentTab = overlayTab::player, .playerKey = "ana.discord", .surfaceVisible = true}, false);
  EXPECT_EQ(feed.overlayData().Note, "Se încarcă…");
  EXPECT_TRUE(feed.turn({}, l, poster));
  // Both switches came before a single turn, and it takes only the request that is current when it
  // runs.
  EXPECT_EQ(feed.overlayData().Key, "builds:ana.discord");
  EXPECT_EQ(feed.overlayData().Builds.size(), 2u);
}

// A turn that changes nothing the surfaces show wakes nobody: the cache
// answered, or the same failure came again.
TEST_F(LoaderTest, QuietTurnsPostNothing) {
  auto l = loader();
  nullPoster poster;
  overlayFeed feed([this] { return now_; });
  (void)feed.requestOverlay({.currentTab = overlayTab::last10, .surfaceVisible = true}, false);
  // The steps depend on each other. Those 60 seconds apart pass the cache lifetime and ask the
  // site; the one after 5 seconds does not. posts is the running total: it rises at the first
  // load, when the failure appears and when it clears.
  struct feedStep {
    const char* what;
    std::chrono::seconds later;
    const char* rules;
    int posts;  // after the turn
  } steps[] = {
      {"first load", 0s, "[]", 1},
      {"the cache answers", 5s, "[]", 1},
      {"the reload fails: old data, shown as offline", 60s, R"([{"path": "/api/players", "status": 500}])", 2},
      {"the same failure again", 60s, R"([{"path": "/api/players", "status": 500}])", 2},
      {"the site answers again", 60s, "[]", 3},
  };
  for (const feedStep& step : steps) {
    ASSERT_TRUE(sim_->rules(step.rules)) << step.what;
    now_ += step.later;
    // A turn returns true when it handled a request, even if it woke nobody.
    EXPECT_TRUE(feed.turn({}, l, poster)) << step.what;
    EXPECT_EQ(poster.posts, step.posts) << step.what;
  }
  EXPECT_FALSE(feed.overlayData().Failed);
}

TEST(Freshness, Texts) {
  const wallTime now = std::chrono::system_clock::now();
  overlayContent c;
  c.At = now - 30s;
  EXPECT_EQ(overlayFreshness(c, overlayTab::live, now), "Date locale · 5 sec");
  // The clock time depends on the machine's time zone and the moment of the run, so only the start
  // and the length of the text are checked.
  EXPECT_EQ(overlayFreshness(c, overlayTab::last10, now).rfind("Actualizat ", 0), 0u);
  EXPECT_EQ(overlayFreshness(c, overlayTab::last10, now).size(), std::string("Actualizat 12:34").size());
  // Whole minutes, rounded down: 95 seconds reads as 1 min.
  c.At = now - 95s;
  EXPECT_EQ(overlayFreshness(c, overlayTab::last10, now), "Actualizat acum 1 min");
  // Failure goes before age: with a load time the text says that older data is kept, and without
  // one that there is no connection.
  c.Failed = true;
  EXPECT_EQ(overlayFreshness(c, overlayTab::last10, now), "Offline · date păstrate");
  c.At = {};
  EXPECT_EQ(overlayFreshness(c, overlayTab::last10, now), "Conexiune indisponibilă");
  c.Failed = false;
  // With no load time and no failure, the content's own note is the text.
  c.Note = "Niciun meci detectat";
  EXPECT_EQ(overlayFreshness(c, overlayTab::live, now), "Niciun meci detectat");
}

}  // namespace
}  // namespace qv
