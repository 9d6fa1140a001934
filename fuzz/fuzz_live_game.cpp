// Any bytes as the game's Live Client Data: never a crash; what decodes
// writes back the same, and the user, the champions' keys, the live rating
// estimate and the championship check run over it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "overlay/live_rating.h"
#include "overlay/overlay_data.h"
#include "round_trip.h"

namespace {

const qv::overlaySeries& someSeries() {
  static const qv::overlaySeries series = [] {
    qv::overlaySeries s;
    s.ID = "42";
    for (int team = 0; team < 2; ++team) {
      qv::seriesTeam t;
      t.Number = team + 1;
      for (const char* name : {"Ana", "Bogdan"}) t.Players.push_back({team ? std::string(name) + "2" : name, 7.0});
      s.Teams.push_back(t);
    }
    return s;
  }();
  return series;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qv::liveGame game;
  if (!qv::decodeJson(bytes, game)) return 0;
  const qv::livePlayer* me = game.activePlayer();
  if (me != nullptr && (me < game.Players.data() || me >= game.Players.data() + game.Players.size())) std::abort();
  for (const auto& player : game.Players) {
    (void)player.name();
    (void)player.championKey();
    // A rating, when there is one, is a number the panel can print.
    if (auto rating = qv::estimateLiveRating(&game, &player)) {
      if (!std::isfinite(rating->Rating) || !std::isfinite(rating->Low) || !std::isfinite(rating->High) ||
          !std::isfinite(rating->KP) || rating->Low > rating->High)
        std::abort();
    }
  }
  (void)qv::estimateLiveRating(&game, me);
  (void)qv::seriesMatchesGame(&someSeries(), &game, "Ana", "Ana#EUW");
  qv::fuzzing::writesBackTheSame(game);
  return 0;
}
