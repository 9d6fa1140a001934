// Any bytes as one of the site's overlay replies (the first byte picks which):
// the leaderboard, the active championships, a player's recent matches and
// build recommendations. Never a crash; what decodes writes back the same,
// and the leaderboards and the championship check run over it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "overlay/overlay_data.h"
#include "round_trip.h"

namespace {

// Ana's live game, five against five, for the championship check.
const qv::liveGame& someGame() {
  static const qv::liveGame game = [] {
    qv::liveGame g;
    const char* names[] = {"Ana", "Bogdan", "Cezar", "Dana", "Emil", "Flavia", "Gelu", "Horia", "Ioana", "Jean"};
    for (int i = 0; i < 10; ++i) {
      qv::livePlayer p;
      p.Name = names[i];
      p.Team = i < 5 ? "ORDER" : "CHAOS";
      g.Players.push_back(p);
    }
    g.Active.Name = "Ana";
    return g;
  }();
  return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const unsigned which = qv::fuzzing::pick(data, size, 4);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  switch (which) {
    case 0: {
      qv::playersReply reply;
      if (!qv::decodeJson(bytes, reply)) break;
      for (auto tab : {qv::overlayTab::last10, qv::overlayTab::overall}) {
        const auto ranked = qv::rankedPlayers(reply.Players, tab);
        if (ranked.size() > reply.Players.size()) std::abort();
      }
      qv::fuzzing::writesBackTheSame(reply);
      break;
    }
    case 1: {
      qv::championshipsReply reply;
      if (!qv::decodeJson(bytes, reply)) break;
      for (const auto& series : reply.Championships) (void)qv::seriesMatchesGame(&series, &someGame(), "Ana", "Ana#EUW");
      qv::fuzzing::writesBackTheSame(reply);
      break;
    }
    case 2: {
      qv::historyReply reply;
      if (!qv::decodeJson(bytes, reply)) break;
      for (const auto& match : reply.Matches) {
        if (match.Items.size() > qv::kItemSlots) std::abort();
      }
      qv::fuzzing::writesBackTheSame(reply);
      break;
    }
    default: {
      qv::buildRecommendations reply;
      if (!qv::decodeJson(bytes, reply)) break;
      for (const auto& build : reply.Builds) {
        if (build.Items.size() > qv::kItemSlots) std::abort();
      }
      qv::fuzzing::writesBackTheSame(reply);
      break;
    }
  }
  return 0;
}
