/*
 * Checks the rating estimated from a running game: the scale that turns a number into a mark from
 * 1 to 10, the sums that stop at the ends of the 64-bit range, and the estimate itself. Several
 * cases take tenPlayers(), a game that gets an estimate, and change one thing in it. The estimate
 * wants the address of a player inside the game's own list, so the tests pass pointers to elements
 * of Players.
 */
#include "overlay/live_rating.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

TEST(LiveScale, ReferenceValues) {
  // Inputs outside 0 to 1 take the value of the nearer end: -3 gives 1.00 as 0 does, and 7 gives
  // 10.00 as 1 does.
  const std::pair<double, double> cases[] = {{0, 1.00},  {0.1, 2.61},  {0.25, 4.59}, {0.5, 7.75},
                                             {0.6, 8.76}, {0.75, 9.38}, {1, 10.00},   {-3, 1.00},
                                             {7, 10.00}};
  for (auto [x, want] : cases) EXPECT_DOUBLE_EQ(v1LiveScale(x), want) << "x=" << x;
}

livePlayer player(const char* team, int k, int d, int a) {
  livePlayer p;
  p.Team = team;
  p.Scores.Kills = k;
  p.Scores.Deaths = d;
  p.Scores.Assists = a;
  return p;
}

// Each team has 11 kills (5+2+1+3+0 and 4+3+2+1+1), the divisor of every participation worked out
// from this game.
liveGame tenPlayers(double time = 600) {
  liveGame g;
  g.Data.Time = time;
  g.Players = {player("ORDER", 5, 1, 5), player("ORDER", 2, 3, 4), player("ORDER", 1, 2, 8),
               player("ORDER", 3, 3, 2), player("ORDER", 0, 4, 6), player("CHAOS", 4, 2, 3),
               player("CHAOS", 3, 3, 3), player("CHAOS", 2, 4, 5), player("CHAOS", 1, 1, 7),
               player("CHAOS", 1, 2, 2)};
  return g;
}

TEST(LiveRating, TenPlayerExample) {
  const liveGame g = tenPlayers();
  auto first = estimateLiveRating(&g, &g.Players[0]);
  ASSERT_TRUE(first);
  // Kills plus assists over the team's kills: (5 + 5) / 11.
  EXPECT_DOUBLE_EQ(first->KP, 10.0 / 11.0);
  EXPECT_DOUBLE_EQ(first->Rating, 8.79);
  EXPECT_DOUBLE_EQ(first->Low, 6.41);
  EXPECT_DOUBLE_EQ(first->High, 9.67);
  auto last = estimateLiveRating(&g, &g.Players[9]);
  ASSERT_TRUE(last);
  EXPECT_DOUBLE_EQ(last->Rating, 4.88);
  EXPECT_DOUBLE_EQ(last->Low, 2.25);
  EXPECT_DOUBLE_EQ(last->High, 8.15);
}

TEST(LiveRating, GivesNothingOutsideTheModel) {
  // The time limit includes its own end: 179.9 seconds is refused, 180 is accepted.
  const liveGame early = tenPlayers(179.9);
  EXPECT_FALSE(estimateLiveRating(&early, &early.Players[0]));
  const liveGame justInTime = tenPlayers(180);
  EXPECT_TRUE(estimateLiveRating(&justInTime, &justInTime.Players[0]));

  liveGame oneKill;
  oneKill.Data.Time = 600;
  oneKill.Players = {player("ORDER", 1, 0, 0), player("CHAOS", 0, 1, 0)};
  EXPECT_FALSE(estimateLiveRating(&oneKill, &oneKill.Players[0]));

  liveGame oddTeam = tenPlayers();
  // The bad team name is on another player than the one asked about, so one unusable row refuses
  // the whole game.
  oddTeam.Players[3].Team = "NEUTRAL";
  EXPECT_FALSE(estimateLiveRating(&oddTeam, &oddTeam.Players[0]));

  liveGame oneSided = tenPlayers();
  for (auto& p : oneSided.Players) p.Team = "ORDER";
  EXPECT_FALSE(estimateLiveRating(&oneSided, &oneSided.Players[0]));

  liveGame negative = tenPlayers();
  negative.Players[5].Scores.Assists = -1;
  EXPECT_FALSE(estimateLiveRating(&negative, &negative.Players[0]));

  // A copy of a player is not a player of the game.
  const liveGame g = tenPlayers();
  const livePlayer copy = g.Players[0];
  EXPECT_FALSE(estimateLiveRating(&g, &copy));
  EXPECT_FALSE(estimateLiveRating(nullptr, &copy));
}

TEST(LiveRating, ExtremeNumbersHoldAtTheEndsOfTheRange) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(saturatingAdd(kMax, 1), kMax);
  EXPECT_EQ(saturatingAdd(kMax, kMax), kMax);
  // The true sum, -2 * kMax, lies below the minimum of -kMax - 1, so it stops there.
  EXPECT_EQ(saturatingAdd(-kMax, -kMax), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(saturatingAdd(kMax, -kMax), 0);
  EXPECT_EQ(saturatingAdd(-5, 3), -2);

  liveGame g = tenPlayers();
  // Whatever answers on the game's port decides these numbers.
  g.Players[0].Scores = {kMax, kMax, kMax, 0};
  g.Players[1].Scores.Kills = kMax;
  g.Players[1].Scores.Assists = 1;
  g.Players[5].Scores.Deaths = kMax;
  // By reference: a copy has another address and would get no estimate.
  for (const auto& p : g.Players) {
    auto r = estimateLiveRating(&g, &p);
    ASSERT_TRUE(r);
    EXPECT_GE(r->KP, 0.0);
    EXPECT_LE(r->KP, 1.0);
    for (double v : {r->Rating, r->Low, r->High}) {
      EXPECT_GE(v, 1.0);
      EXPECT_LE(v, 10.0);
    }
  }
  // Every takedown of a team at the top of the range counts in full.
  EXPECT_DOUBLE_EQ(estimateLiveRating(&g, &g.Players[1])->KP, 1.0);
}

TEST(LiveRating, NoTeamKillsGivesZeroParticipation) {
  liveGame g;
  g.Data.Time = 600;
  g.Players = {player("ORDER", 3, 0, 0), player("ORDER", 0, 1, 0), player("CHAOS", 0, 3, 0)};
  // The CHAOS player's team has no kills, so the participation would be 0 / 0; it is given as 0
  // instead.
  auto r = estimateLiveRating(&g, &g.Players[2]);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->KP, 0);
}

}  // namespace
}  // namespace qv
