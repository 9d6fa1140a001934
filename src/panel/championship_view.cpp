// Tab 1: the Random result while there is one, else the active series with
// its two teams, else an invitation to make teams; always its own footer
// with the Random action (never an item name from the pointer). With the
// lobby helper: the lobby's line and its one button on the first line, each
// drawn player in the colour of its mark, and in the footer what a press
// could not do, else the lobby's password and name, else the series.
#include "base/text.h"
#include "overlay/overlay_feed.h"
#include "panel/theme.h"
#include "panel/views.h"
#include "ui/text_caps.h"

namespace qv {

namespace {

constexpr std::size_t kTeamsShown = 2;
constexpr std::size_t kPlayersShown = 5;

void drawLobbyTeams(painter& p, const lobbyLines& lobby) {
  for (std::size_t t = 0; t < std::min(kTeamsShown, lobby.Teams.size()); ++t) {
    const auto& players = lobby.Teams[t].Players;
    for (std::size_t k = 0; k < std::min(kPlayersShown, players.size()); ++k) {
      p.overlayTextAt(players[k].Name, t == 0 ? 12 : 165, 70 + 12 * static_cast<int>(k), 143, 16,
                      markColour(players[k].Mark), fontId::small, align::left);
    }
  }
}

// The first line with the lobby: the lobby's line (with the players to
// invite by hand) and its button.
void drawLobbyLine(painter& p, const lobbyLines& lobby) {
  const bool button = lobby.Button != lobbyButton::none;
  p.overlayTextAt(lobby.ByHand.empty() ? lobby.Line : lobby.Line + " · " + lobby.ByHand,
                  button ? kLobbyInfoText : kLobbyInfoWide, palette.Secondary, fontId::small, align::left);
  if (button) p.overlayTextAt(lobby.ButtonLabel, kLobbyButtonText, palette.Accent, fontId::small, align::right);
}

void drawSeries(painter& p, const overlaySeries& s, const std::optional<std::string>& mine, const lobbyLines& lobby) {
  if (lobby.Shown) {
    drawLobbyLine(p, lobby);
    if (!lobby.Teams.empty()) {
      drawLobbyTeams(p, lobby);
      return;
    }
  } else {
    p.overlayTextAt("BO3 #" + std::string(clipped(s.ID, kNameCap)), 12, 53, 100, 16, palette.Secondary,
                    fontId::small, align::left);
    p.overlayTextAt(stringPrintf("%lld — %lld", static_cast<long long>(s.Score1), static_cast<long long>(s.Score2)),
                    112, 52, 96, 18, palette.Accent, fontId::normal, align::centre);
  }
  for (std::size_t t = 0; t < std::min(kTeamsShown, s.Teams.size()); ++t) {
    const auto& players = s.Teams[t].Players;
    for (std::size_t k = 0; k < std::min(kPlayersShown, players.size()); ++k) {
      const std::string& name = players[k].Name;
      p.overlayTextAt(clipped(name, kNameCap), t == 0 ? 12 : 165, 70 + 12 * static_cast<int>(k), 143, 16,
                      name == mine ? palette.Accent : palette.Primary, fontId::small, align::left);
    }
  }
}

}  // namespace

std::uint32_t markColour(lobbyMark mark) {
  switch (mark) {
    case lobbyMark::present: return palette.LobbyPresent;
    case lobbyMark::wrongSide: return palette.LobbyWrongSide;
    case lobbyMark::invited: return palette.Primary;
    case lobbyMark::declined: return palette.LobbyDeclined;
    case lobbyMark::notInvited: return palette.Secondary;
  }
  return palette.Secondary;
}

void drawChampionshipView(painter& p, const uiState& ui, const panelScene& scene) {
  const overlayContent& c = scene.shown().Content;
  lobbyLines lobby;
  if (!scene.shown().RandomMessage.empty()) {
    p.textAt(clipped(scene.shown().RandomMessage, kMessageCap), 12, 60, 308, 122, palette.Primary, fontId::small,
             dtWordBreak);
    p.overlayTextAt("Click aici pentru scor", 12, 117, 296, 16, palette.Secondary, fontId::small, align::left);
  } else if (noData(c)) {
    drawFreshness(p, ui, scene);
  } else if (c.Series) {
    lobby = lobbyLinesFor(scene.shown().Lobby);
    drawSeries(p, *c.Series, userNamesIn(c.Players, c.Series, scene.shown().Sync.Dashboard).Series, lobby);
  } else {
    p.overlayTextAt("Niciun campionat activ", 12, 68, 296, 16, palette.Primary, fontId::small, align::left);
    p.overlayTextAt("Intră în voice și generează echipele.", 12, 88, 296, 16, palette.Secondary, fontId::small,
                    align::left);
  }
  if (lobby.Shown && !lobby.Failure.empty()) {
    p.overlayTextAt(lobby.Failure, kChampionshipFooterText, palette.LobbyDeclined, fontId::small, align::left);
  } else if (lobby.Shown && !lobby.Credentials.empty()) {
    p.overlayTextAt(lobby.Credentials, kChampionshipFooterText, palette.Primary, fontId::small, align::left);
  } else if (lobby.Shown) {
    p.overlayTextAt(stringPrintf("BO3 #%s · %lld–%lld", std::string(clipped(c.Series->ID, kNameCap)).c_str(),
                                 static_cast<long long>(c.Series->Score1), static_cast<long long>(c.Series->Score2)),
                    kChampionshipFooterText, palette.Secondary, fontId::small, align::left);
  } else {
    p.overlayTextAt(c.Failed ? "Offline · date păstrate" : "Echipe din camera fixă", kChampionshipFooterText,
                    palette.Secondary, fontId::small, align::left);
  }
  p.overlayTextAt(scene.shown().RandomBusy ? "Generez…" : "Random", kRandomText, palette.Accent, fontId::small,
                  align::centre);
}

void drawFreshness(painter& p, const uiState& ui, const panelScene& scene) {
  p.overlayTextAt(overlayFreshness(scene.shown().Content, ui.currentTab, scene.Now), 12, 76, 296, 16, palette.Secondary,
                  fontId::small, align::left);
}

}  // namespace qv
