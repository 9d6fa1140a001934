// The site's description of the paired account and of the community roster
// (reply of /api/sync/config and /api/sync/identity).
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/json.h"

namespace qv {

struct remoteConfig {
  std::string Discord;
  std::string PUUID;  // the League account the site associated with the user; empty while none
  std::string GameName;
  std::string TagLine;
  std::map<std::string, std::string> Aliases;  // alias -> roster name it stands for
  std::string Owner;                           // the user's own roster name
  std::vector<std::string> Players;            // the roster; a name may carry "#tag"

  static constexpr auto jsonFields() {
    return std::tuple{
        jsonField("discord_username", &remoteConfig::Discord), jsonField("puuid", &remoteConfig::PUUID),
        jsonField("game_name", &remoteConfig::GameName),       jsonField("tag_line", &remoteConfig::TagLine),
        jsonField("aliases", &remoteConfig::Aliases),          jsonField("summoner_name", &remoteConfig::Owner),
        jsonField("players", &remoteConfig::Players),
    };
  }

  bool operator==(const remoteConfig&) const = default;
};

}  // namespace qv
