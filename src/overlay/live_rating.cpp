/*
 * Estimates one player's rating from the scoreboard in two passes: the first checks every player
 * and adds up team totals, the second derives kill participation and a takedowns-per-death ratio
 * for each. The chosen player's figures are then weighed into one number b, and v1LiveScale maps b
 * and two raised copies of it to the low, middle and high ratings.
 */
#include "overlay/live_rating.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace qv {

double v1LiveScale(double x) {
  const double c = std::clamp(x, 0.0, 1.0);
  // The halves are handled apart because pow of a negative base with a fractional exponent is NaN.
  // Input 0 gives 1, 0.5 gives e = 0.5 and 7.75, and 1 gives 10.
  const double e = c < 0.5 ? 0.5 - 0.5 * std::pow(2 * (0.5 - c), 0.65) : 0.5 + 0.5 * std::pow(2 * (c - 0.5), 0.65);
  const double v = std::clamp(1 + 9 * (3 * e / (2 * e + 1)), 1.0, 10.0);
  return std::round(v * 100) / 100;  // std::round takes halves away from zero
}

std::optional<liveRating> estimateLiveRating(const liveGame* game, const livePlayer* player) {
  if (game == nullptr || player == nullptr) return std::nullopt;
  const auto& players = game->Players;
  const std::size_t n = players.size();
  if (n < 2 || n > 10 || game->Data.Time < 180) return std::nullopt;

  struct teamTotals {
    std::int64_t kills = 0, takedowns = 0, size = 0;
  };
  teamTotals order, chaos;
  std::int64_t totalKills = 0;
  std::optional<std::size_t> self;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = players[i];
    const auto& s = p.Scores;
    if ((p.Team != "ORDER" && p.Team != "CHAOS") || s.Kills < 0 || s.Deaths < 0 || s.Assists < 0) return std::nullopt;
    auto& t = p.Team == "ORDER" ? order : chaos;
    t.kills = saturatingAdd(t.kills, s.Kills);
    t.takedowns = saturatingAdd(t.takedowns, saturatingAdd(s.Kills, s.Assists));
    t.size += 1;
    totalKills = saturatingAdd(totalKills, s.Kills);
    // Matched by address, not by name: a copy of the player leaves self unset and the result
    // empty.
    if (&p == player) self = i;
  }
  if (order.size == 0 || chaos.size == 0 || totalKills < 2 || !self) return std::nullopt;

  auto teamOf = [&](const livePlayer& p) -> const teamTotals& { return p.Team == "ORDER" ? order : chaos; };
  std::vector<double> kp(n), ratio(n);
  double kpSum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& s = players[i].Scores;
    const double takedowns = static_cast<double>(saturatingAdd(s.Kills, s.Assists));
    kp[i] = std::min(1.0, takedowns / static_cast<double>(std::max<std::int64_t>(1, teamOf(players[i]).kills)));
    ratio[i] = takedowns / static_cast<double>(saturatingAdd(s.Deaths, 1));
    kpSum += kp[i];
  }
  const double nd = static_cast<double>(n);
  const double mean = kpSum / nd;

  const std::size_t me = *self;
  int above = 0, equal = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (ratio[i] > ratio[me]) ++above;
    if (ratio[i] == ratio[me]) ++equal;
  }
  // Ties share their places; equal counts the player too, hence the -1. With ten players and two
  // above, q = 2 and t is about 0.73; with all ten level, q = 4.5 and t = 0.5. The minimum of two
  // players keeps nd - 1 above zero.
  const double q = above + 0.5 * (equal - 1);
  const double t = ((1 - q / (nd - 1)) - 0.5) * (1 - 2 / (nd + 1)) + 0.5;
  const double u = std::clamp(0.5 + kp[me] - mean, 0.0, 1.0);
  const auto& mine = teamOf(*player);
  const auto& ms = player->Scores;
  const double s = static_cast<double>(saturatingAdd(ms.Kills, ms.Assists)) /
                   static_cast<double>(std::max<std::int64_t>(1, mine.takedowns)) * static_cast<double>(mine.size) /
                   5;
  const double b = (0.4 * u + 0.25 * s) * 0.7 + 0.15 * t;

  liveRating r;
  // The three inputs rise from b to b + 0.1975 to b + 0.444 and the scale never falls, so Low <=
  // Rating <= High.
  r.Rating = v1LiveScale((b + 0.1225) + 0.075);
  r.Low = v1LiveScale(b);
  r.High = v1LiveScale((0.294 + b) + 0.15);
  r.KP = kp[me];
  return r;
}

}  // namespace qv
