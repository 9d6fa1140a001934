// The rules both faces show by: the board's figures per tab, the user's own
// names, each side's kills.
#include "ui/view_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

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

// Exactly one row is the user's: a name written as the PlayerKey wins over
// the folded matches (a look-alike letter folds equal: the Kelvin sign to k,
// the long s to s), and among folded matches the first. Profil's figures are
// that row's.
TEST(ViewRules, OneRowIsTheUsersAndAnExactNameWins) {
  struct boardCase {
    const char* about;
    std::vector<std::string> rows;
    std::optional<std::size_t> mine;
  };
  const std::vector<boardCase> cases = {
      {"a Kelvin sign listed first", {"\u212Aass", "Kass"}, 1},
      {"a long s listed first", {"Ka\u017Fs", "Kass"}, 1},
      {"the exact name after a folded one", {"bogdan", "KASS", "Kass", "kass"}, 2},
      {"only the case differs", {"bogdan", "KASS"}, 1},
      {"two folded matches: the first", {"kass", "\u212AASS", "KASS"}, 0},
      {"none: a prefix, a longer name, another letter", {"Kas", "Kasss", "Kaß"}, std::nullopt},
  };
  dashboard d;
  d.PlayerKey = "Kass";
  for (const auto& c : cases) {
    std::vector<boardPlayer> players;
    for (std::size_t i = 0; i < c.rows.size(); ++i) players.push_back(player(c.rows[i], 1, 10.0 + i, 10));
    const auto row = userRow(players, d);
    const auto names = userNamesIn(players, std::nullopt, d);
    ASSERT_EQ(row.has_value(), c.mine.has_value()) << c.about;
    EXPECT_EQ(names.Board.has_value(), c.mine.has_value()) << c.about;
    EXPECT_FALSE(names.Series) << c.about;
    if (!c.mine) continue;
    EXPECT_EQ(row->Name, c.rows[*c.mine]) << c.about;
    EXPECT_DOUBLE_EQ(row->Rating100, 10.0 + *c.mine) << c.about;  // that row's figures
    EXPECT_EQ(names.Board, c.rows[*c.mine]) << c.about;
  }
}

// In the championship's teams, one player at most is the user's, and never
// one that contradicts the board: the board's name when a team holds it,
// else the PlayerKey as written, else the first folded match that the board
// does not give to another row.
TEST(ViewRules, OnePlayerInTheTeamsIsTheUsersAndAgreesWithTheBoard) {
  struct teamCase {
    const char* about;
    std::vector<std::string> board;
    std::vector<std::string> team1;
    std::vector<std::string> team2;
    std::optional<std::string> boardName;
    std::optional<std::string> seriesName;
  };
  const std::vector<teamCase> cases = {
      {"the same name on both", {"ana", "Kass"}, {"bogdan", "Kass"}, {"cezar"}, "Kass", "Kass"},
      {"the exact name in a team, not on the board", {"ana"}, {"\u212Aass"}, {"Kass"}, std::nullopt, "Kass"},
      {"the board's folded name held in a team wins over the exact one", {"KASS"}, {"Kass"}, {"KASS"}, "KASS",
       "KASS"},
      {"the board's name not in a team: the exact one", {"KASS"}, {"kass", "Kass"}, {}, "KASS", "Kass"},
      {"a name the board gives another row is not the user's", {"KASS", "kass"}, {"kass"}, {}, "KASS",
       std::nullopt},
      {"a look-alike first in a team", {}, {"Ka\u017Fs"}, {"kass"}, std::nullopt, "Ka\u017Fs"},
      {"nobody", {"ana"}, {"Kas"}, {"Kasss"}, std::nullopt, std::nullopt},
  };
  dashboard d;
  d.PlayerKey = "Kass";
  for (const auto& c : cases) {
    std::vector<boardPlayer> players;
    for (const auto& name : c.board) players.push_back(player(name, 1, 1, 10));
    overlaySeries series;
    series.Teams = {seriesTeam{1, {}}, seriesTeam{2, {}}};
    for (const auto& name : c.team1) series.Teams[0].Players.push_back({name, 7.0});
    for (const auto& name : c.team2) series.Teams[1].Players.push_back({name, 7.0});
    const userNames names = userNamesIn(players, series, d);
    EXPECT_EQ(names.Board, c.boardName) << c.about;
    EXPECT_EQ(names.Series, c.seriesName) << c.about;
  }
  // Without an account nobody is, not even an empty name.
  overlaySeries series;
  series.Teams = {seriesTeam{1, {{"", 7.0}, {"Kass", 7.0}}}};
  const userNames names = userNamesIn({player("", 1, 1, 10)}, series, dashboard{});
  EXPECT_FALSE(names.Board);
  EXPECT_FALSE(names.Series);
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
