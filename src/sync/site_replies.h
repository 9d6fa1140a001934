// The site's replies to pairing and to an upload, and what the program makes
// of an upload's reply. (The configuration is remoteConfig.)
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace qv {

struct pairReply {
  std::string Token;
  std::string Owner;
  std::string Discord;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("token", &pairReply::Token), jsonField("summoner_name", &pairReply::Owner),
                      jsonField("discord_username", &pairReply::Discord)};
  }
};

struct matchResult {
  std::string GameID;
  std::string Status;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("game_id", &matchResult::GameID), jsonField("status", &matchResult::Status)};
  }
};

struct uploadReply {
  bool OK = false;
  std::vector<matchResult> Results;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("ok", &uploadReply::OK), jsonField("match_results", &uploadReply::Results)};
  }
};

QV_FIXED_ERROR(errUploadUnconfirmed, "Serverul nu a confirmat salvarea. Reîncerc automat.");
QV_FIXED_ERROR(errUploadVerdict, "Serverul nu a confirmat dacă meciul este nou sau existent. Reîncerc automat.");

// The site's verdict on game id: "added", "updated" or "existing" (the last
// entry for the game wins), or why the reply confirms nothing.
[[nodiscard]] result<std::string> uploadVerdict(const uploadReply& reply, const std::string& id);

}  // namespace qv
