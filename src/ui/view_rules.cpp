/*
 * Pure functions that reduce leaderboard, championship and live-game data to what is displayed.
 * Name matching goes through one helper, userAmong, which returns an index, so the board and the
 * teams follow the same precedence. userNamesIn settles the board first and lets that result limit
 * the choice in the teams. No state is kept between calls.
 */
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

namespace {

// Of the names that may be the user's, the PlayerKey as written wins over a
// folded match, which a look-alike name can be.
std::optional<std::size_t> userAmong(const std::vector<std::string_view>& names, const dashboard& d) {
  // Without this check the exact search below could match a row whose name is empty too.
  if (d.PlayerKey.empty()) return std::nullopt;
  auto mine = std::ranges::find(names, d.PlayerKey);
  if (mine == names.end()) mine = std::ranges::find_if(names, [&](std::string_view n) { return isUser(n, d); });
  if (mine == names.end()) return std::nullopt;
  return static_cast<std::size_t>(mine - names.begin());
}

// The views point into the players' own names, so the result must not outlive the vector. Order is
// kept: userRow uses an index into this list as an index into players.
std::vector<std::string_view> boardNames(const std::vector<boardPlayer>& players) {
  std::vector<std::string_view> names;
  names.reserve(players.size());
  for (const auto& p : players) names.push_back(p.Name);
  return names;
}

}  // namespace

std::optional<boardPlayer> userRow(const std::vector<boardPlayer>& players, const dashboard& d) {
  const auto mine = userAmong(boardNames(players), d);
  if (!mine) return std::nullopt;
  return players[*mine];
}

userNames userNamesIn(const std::vector<boardPlayer>& players, const std::optional<overlaySeries>& series,
                      const dashboard& d) {
  userNames mine;
  const std::vector<std::string_view> onBoard = boardNames(players);
  if (const auto row = userAmong(onBoard, d)) mine.Board = std::string(onBoard[*row]);
  if (!series) return mine;
  std::vector<std::string_view> inTeams;
  for (const auto& team : series->Teams) {
    for (const auto& p : team.Players) inTeams.push_back(p.Name);
  }
  // The board has already told the user from the look-alikes: its choice
  // holds in the teams, and a name it gives another row is not the user's.
  if (mine.Board && std::ranges::find(inTeams, *mine.Board) != inTeams.end()) {
    mine.Series = mine.Board;
    return mine;
  }
  // Example: the key is "Ana", the board lists "Ana" and "ANA", and the teams hold only "ANA". The
  // board's choice is "Ana", "ANA" is erased here as another row's name, and Series stays empty.
  std::erase_if(inTeams, [&](std::string_view n) { return std::ranges::find(onBoard, n) != onBoard.end(); });
  if (const auto player = userAmong(inTeams, d)) mine.Series = std::string(inTeams[*player]);
  return mine;
}

teamKills killsBySide(const liveGame& game) {
  teamKills kills;
  for (const livePlayer& player : game.Players) {
    // A player whose Team is neither value counts for no side.
    if (player.Team == "ORDER") kills.Order = saturatingAdd(kills.Order, player.Scores.Kills);
    if (player.Team == "CHAOS") kills.Chaos = saturatingAdd(kills.Chaos, player.Scores.Kills);
  }
  return kills;
}

bool noData(const overlayContent& content) {
  // At still holding its default value marks that no load has succeeded. A failed refresh with an
  // older At gives false, so the earlier content can stay on show.
  return content.Key.empty() || (content.Failed && content.At == wallTime{});
}

}  // namespace qv
