// The rules both faces show by: the board's figures per tab, the user's own
// names, each side's kills.
#include "ui/view_rules.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

boardPlayer player(std::string name, double r10, double r100, int games100) {
  boardPlayer p;
  p.Name = std::move(name);
  p.Rating10 = r10;
  p.Rating100 = r100;
  p.Games10 = 10;
  p.Wins10 = 6;
  p.Games100 = games100;
  p.Wins100 = games100 / 2;
  p.Champion10.Name = "Ahri";
  p.Champion100.Name = "Lux";
  return p;
}

TEST(ViewRules, TheBoardShowsTheFiguresOfItsSpan) {
  const std::vector<boardPlayer> players = {player("ana", 7.0, 6.0, 40), player("bob", 8.0, 5.0, 4)};
  const auto last10 = boardRows(players, overlayTab::last10);
  ASSERT_EQ(last10.size(), 2u);
  EXPECT_EQ(last10[0].Name, "bob");  // the better last-10 rating first
  EXPECT_EQ(last10[0].Champion, "Ahri");
  EXPECT_EQ(last10[0].Games, 10);
  EXPECT_EQ(last10[0].Wins, 6);
  EXPECT_DOUBLE_EQ(last10[0].Rating, 8.0);
  // Overall: all-time figures, and only players with ten games or more.
  const auto overall = boardRows(players, overlayTab::overall);
  ASSERT_EQ(overall.size(), 1u);
  EXPECT_EQ(overall[0].Name, "ana");
  EXPECT_EQ(overall[0].Champion, "Lux");
  EXPECT_EQ(overall[0].Games, 40);
  EXPECT_EQ(overall[0].Wins, 20);
  EXPECT_DOUBLE_EQ(overall[0].Rating, 6.0);
}

TEST(ViewRules, TheUsersNameIgnoresCaseAndNeedsAnAccount) {
  dashboard d;
  d.PlayerKey = "Ştefan";
  struct nameCase {
    const char* name;
    bool mine;
  } cases[] = {{"Ştefan", true}, {"ştefan", true}, {"ŞTEFAN", true}, {"Stefan", false}, {"Ştefan ", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(isUser(c.name, d), c.mine) << c.name;
  const std::vector<boardPlayer> players = {player("ana", 1, 1, 10), player("ştefan", 2, 3, 10)};
  ASSERT_TRUE(userRow(players, d));
  EXPECT_DOUBLE_EQ(userRow(players, d)->Rating100, 3);
  d.PlayerKey.clear();  // no account: nobody is the user, not even an empty name
  EXPECT_FALSE(isUser("", d));
  EXPECT_FALSE(userRow(players, d));
}

TEST(ViewRules, KillsBySideSaturate) {
  liveGame game;
  const auto add = [&](const char* team, std::int64_t kills) {
    livePlayer p;
    p.Team = team;
    p.Scores.Kills = kills;
    game.Players.push_back(p);
  };
  add("ORDER", 3);
  add("CHAOS", 2);
  add("ORDER", 4);
  add("NEUTRAL", 9);
  EXPECT_EQ(killsBySide(game).Order, 7);
  EXPECT_EQ(killsBySide(game).Chaos, 2);
  add("CHAOS", std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(killsBySide(game).Chaos, std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace qv
