// Any JSON as a League client game: normalize never crashes, and a game it
// accepts has a real id, 2 to 10 players on teams 100 and 200, and encodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "sync/match.h"

namespace {

const qv::remoteConfig& roster() {
  static const qv::remoteConfig config = [] {
    qv::remoteConfig c;
    c.Players = {"Ana", "Bogdan#EUNE", "Cezar", "Dana"};
    c.Aliases = {{"Ani", "Ana"}};
    c.Owner = "Ana";
    return c;
  }();
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto game = qv::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!game) return 0;
  static const std::map<std::int64_t, std::string> champions = {{1, "Annie"}, {2, "Olaf"}};
  const auto now = qv::fromUnixSeconds(1772913600);
  auto match = qv::normalize(*game, champions, roster(), now);
  if (!match) {
    const auto& e = match.error();
    if (!e.is(qv::errIneligible) && !e.is(qv::errIncomplete) && !e.is(qv::errChampionsMissing)) std::abort();
    return 0;
  }
  if (match->ID == "0" || match->Participants.size() < 2 || match->Participants.size() > 10) std::abort();
  for (const auto& p : match->Participants) {
    const auto team = p.at("team_id").get<std::int64_t>();
    if (team != 100 && team != 200) std::abort();
  }
  (void)qv::encodeJson(*match);  // may refuse a non-finite number, must not crash
  return 0;
}
