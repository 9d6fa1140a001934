#include "ui/view_rules.h"

#include <algorithm>

#include "base/saturating.h"
#include "base/text.h"

namespace qv {

std::vector<boardRow> boardRows(const std::vector<boardPlayer>& players, overlayTab tab) {
  const bool overall = tab == overlayTab::overall;
  std::vector<boardRow> rows;
  for (const auto& p : rankedPlayers(players, tab)) {
    if (overall) {
      rows.push_back({p.Name, p.Champion100.Name, p.Games100, p.Wins100, p.Rating100});
    } else {
      rows.push_back({p.Name, p.Champion10.Name, p.Games10, p.Wins10, p.Rating10});
    }
  }
  return rows;
}

bool isUser(std::string_view name, const dashboard& d) { return !d.PlayerKey.empty() && equalFold(name, d.PlayerKey); }

std::optional<boardPlayer> userRow(const std::vector<boardPlayer>& players, const dashboard& d) {
  const auto mine = std::find_if(players.begin(), players.end(), [&](const boardPlayer& p) { return isUser(p.Name, d); });
  if (mine == players.end()) return std::nullopt;
  return *mine;
}

teamKills killsBySide(const liveGame& game) {
  teamKills kills;
  for (const livePlayer& player : game.Players) {
    if (player.Team == "ORDER") kills.Order = saturatingAdd(kills.Order, player.Scores.Kills);
    if (player.Team == "CHAOS") kills.Chaos = saturatingAdd(kills.Chaos, player.Scores.Kills);
  }
  return kills;
}

bool noData(const overlayContent& content) {
  return content.Key.empty() || (content.Failed && content.At == wallTime{});
}

}  // namespace qv
