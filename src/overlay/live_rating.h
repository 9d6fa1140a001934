// A rough game rating for every player of a running game, on the community's
// 1-to-10 scale, from nothing but what the game itself reports (teams, kills,
// deaths, assists, time). Pure: runs on a copy of the overlay content.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "base/json.h"
#include "base/saturating.h"  // the game's numbers are whatever the local port answers
#include "overlay/overlay_data.h"

namespace qv {

struct liveRating {
  double Rating = 0;
  double Low = 0;
  double High = 0;
  double KP = 0;  // kill participation, 0 to 1, not rounded
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("rating", &liveRating::Rating), jsonField("low", &liveRating::Low),
                      jsonField("high", &liveRating::High), jsonField("kp", &liveRating::KP)};
  }
};

// player must point into game->Players; anything the model does not cover
// (early game, one-sided game, odd teams, too few kills) gives nothing.
std::optional<liveRating> estimateLiveRating(const liveGame* game, const livePlayer* player);

// Maps 0..1 onto 1..10, pushed away from the middle, rounded to 0.01.
double v1LiveScale(double x);

}  // namespace qv
