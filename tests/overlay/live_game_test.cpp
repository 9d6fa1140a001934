// The Meci tab against the live game and site simulators, through the
// program's own clients: the live game trusted only through the League root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "base/log.h"
#include "overlay/overlay_data.h"
#include "support/prerequisite.h"
#include "support/site_env.h"

namespace qv {
namespace {

class LiveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto site = test::findSiteSim();
    auto live = test::findSim("live");
    const char* seed = std::getenv("QV_SIM_LIVE_SEED");
    QV_NEEDS(site, "the site simulator");
    QV_NEEDS(live && seed, "the live game simulator");
    site_ = std::move(*site);
    liveSeed_ = test::hostPath(seed);
    ASSERT_TRUE(site_->reset());
  }
  // The simulator's default game, with its clock running fast.
  bool liveSeed(bool running, double speed) const {
    auto text = test::readWholeFile(liveSeed_);
    if (!text) return false;
    jsonValue seed = jsonValue::parse(*text);
    seed["running"] = running;
    seed["speed"] = speed;
    return test::replaceSimFile(liveSeed_, seed.dump());
  }

  std::optional<test::siteSim> site_;
  std::string liveSeed_;
};

TEST_F(LiveGameTest, GameOrderedWithSeriesAndRecommendations) {
  ASSERT_TRUE(liveSeed(true, 60));
  overlayLoader loader(site_->url());  // the program's two clients
  auto content = loader.load({}, {.Tab = overlayTab::live, .Visible = true});
  EXPECT_EQ(content.Key, "0");
  EXPECT_FALSE(content.Failed);
  ASSERT_TRUE(content.Game) << content.Note;
  const auto& players = content.Game->Players;
  ASSERT_EQ(players.size(), 10u);
  // Sent as CHAOS, ORDER, CHAOS, ...: ORDER first, each team in arrival order.
  const char* expected[] = {"Flavia", "Gelu", "Horia", "Ioana", "Jean", "Ana", "Bogdan", "Cezar", "Dana", "Emil"};
  for (std::size_t i = 0; i < players.size(); ++i) {
    EXPECT_EQ(players[i].name(), expected[i]) << i;
    EXPECT_EQ(players[i].Team, i < 5 ? "ORDER" : "CHAOS") << i;
  }

  const livePlayer* me = content.Game->activePlayer();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->name(), "Ana");
  EXPECT_EQ(me->championKey(), "kaisa");
  EXPECT_EQ(players[7].championKey(), "monkeyking");  // Cezar: only a raw Wukong name

  ASSERT_TRUE(content.Recommendations);
  EXPECT_EQ(content.Recommendations->Champion, "kaisa");
  EXPECT_FALSE(content.RecommendationsFailed);
  ASSERT_TRUE(content.Series);
  EXPECT_EQ(content.Series->ID, "42");
  // The series' first team plays as CHAOS here.
  EXPECT_TRUE(seriesMatchesGame(&*content.Series, &*content.Game, "Ana", "Ana#EUW"));

  // The clock and the scores move on between two reads.
  auto later = loader.load({}, {.Tab = overlayTab::live, .Visible = true, .Force = true});
  ASSERT_TRUE(later.Game);
  EXPECT_GT(later.Game->Data.Time, content.Game->Data.Time);
  std::int64_t before = 0, after = 0;
  for (const auto& p : content.Game->Players) before += p.Scores.CS;
  for (const auto& p : later.Game->Players) after += p.Scores.CS;
  EXPECT_GE(after, before);
}

TEST_F(LiveGameTest, NoGameStillShowsTheChampionship) {
  ASSERT_TRUE(liveSeed(false, 1));
  overlayLoader loader(site_->url());
  auto content = loader.load({}, {.Tab = overlayTab::live, .Visible = true});
  EXPECT_EQ(content.Note, "Niciun meci detectat");
  EXPECT_FALSE(liveCertificateRefused(content));
  EXPECT_FALSE(content.Game);
  EXPECT_FALSE(content.Failed);
  ASSERT_TRUE(content.Series);
  EXPECT_FALSE(content.SeriesFailed);
  EXPECT_FALSE(content.Recommendations);  // no user, no champion to ask about
}

TEST_F(LiveGameTest, ARefusedGameCertificateHasItsOwnNoteAndOneLogLinePerCertificate) {
  // Two more games answer beside the real one: a leaf from another root and
  // an expired leaf (see CMakeLists.txt). The loader trusts the League root.
  const std::string logPath = testing::TempDir() + "live-certificate.log";
  std::remove(logPath.c_str());
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(logPath));
  auto logged = [&] {
    int n = 0;
    std::istringstream lines(test::readWholeFile(logPath).value_or(""));
    for (std::string line; std::getline(lines, line);) n += line.find("live game certificate refused") != std::string::npos;
    return n;
  };
  overlayLoader loader(site_->url());
  struct gameStep {
    const char* label;
    const char* note;
    int logLines;
  } steps[] = {
      {"foreign", kLiveCertificateNote, 1},
      {"foreign", kLiveCertificateNote, 1},
      {"expired", kLiveCertificateDatesNote, 2},
      {"foreign", kLiveCertificateNote, 2},  // a peer alternating: each named once
      {"expired", kLiveCertificateDatesNote, 2},
  };
  for (const gameStep& step : steps) {
    SCOPED_TRACE(step.label);
    auto game = test::findSim(step.label);
    ASSERT_TRUE(game);
    loader.LiveEndpoint = game->Url + "/liveclientdata/allgamedata";
    auto content = loader.load({}, {.Tab = overlayTab::live, .Visible = true, .Force = true});
    EXPECT_EQ(content.Note, step.note);
    EXPECT_TRUE(liveCertificateRefused(content));
    EXPECT_FALSE(content.Game);
    EXPECT_TRUE(content.Series);  // the championship still shows
    EXPECT_EQ(logged(), step.logLines);
    EXPECT_TRUE(game->events().Requests.empty());
  }
  EXPECT_NE(test::readWholeFile(logPath).value_or("").find(
                "live game certificate refused (outside its validity period): subject CN=rclient, valid from "
                "2020-01-01 00:00:00 UTC to 2020-02-01 00:00:00 UTC"),
            std::string::npos);
  resetStartupLog();
}

}  // namespace
}  // namespace qv
