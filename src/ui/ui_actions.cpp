#include "ui/ui_actions.h"

#include <algorithm>

#include "base/text.h"
#include "ui/view_rules.h"

namespace qv {

bool isPairingCode(std::string_view code) {
  if (code.size() < 12 || code.size() > 14) return false;
  for (const char c : code) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '-') return false;
  }
  return true;
}

namespace {

void leaveJournal(uiState& ui) { ui.journalOpen = false; }

}  // namespace

void openTab(uiCore& core, overlayTab tab) {
  if (tabNumber(tab) < 0 || tabNumber(tab) > tabNumber(overlayTab::profile)) return;
  uiState& ui = core.ui();
  ui.currentTab = tab;
  ui.buildPlayer.clear();
  leaveJournal(ui);
  ++ui.viewsOpened;
  core.effects().requestOverlay(false);
  core.effects().surfacesChanged();
}

namespace {

// Tab 5 with this player's matches, from the first.
void showMatchesOf(uiCore& core, const std::string& name) {
  uiState& ui = core.ui();
  ui.buildPlayer = name;
  ui.currentTab = overlayTab::player;
  core.effects().requestOverlay(false);
  core.effects().surfacesChanged();
}

// The entry for a game id among those the journal's view holds, or nullptr.
const journalEntry* findShownGame(const journalView& view, std::string_view id) {
  const auto it = std::ranges::find(view.Newest, id, &journalEntry::GameID);
  return it == view.Newest.end() ? nullptr : &*it;
}

}  // namespace

void openPlayer(uiCore& core, const std::string& name) {
  if (name.empty()) return;
  const sharedSnapshot shown = core.currentSnapshot();
  const auto& players = shown->Content.Players;
  if (std::none_of(players.begin(), players.end(), [&](const boardPlayer& p) { return p.Name == name; })) return;
  showMatchesOf(core, name);
}

void backToBoard(uiCore& core) {
  uiState& ui = core.ui();
  if (ui.currentTab != overlayTab::player) return;
  ui.currentTab = overlayTab::last10;
  ui.buildPlayer.clear();
  core.effects().requestOverlay(false);
  core.effects().surfacesChanged();
}

void openMyHistory(uiCore& core) {
  // The snapshot is held for as long as its dashboard is read.
  const sharedSnapshot shown = core.currentSnapshot();
  const dashboard& d = shown->Sync.Dashboard;
  if (d.Connected) {
    showMatchesOf(core, d.PlayerKey);
    return;
  }
  // Without an account: the Profil tab, with the code field.
  core.ui().showPair = true;
  openTab(core, overlayTab::profile);
}

void refreshNow(uiCore& core) {
  core.effects().requestOverlay(true);
  core.effects().surfacesChanged();
}

void toggleCollapse(uiCore& core) {
  core.ui().collapsed = !core.ui().collapsed;
  core.effects().surfacesChanged();
}

void hideWindow(uiCore& core) { core.effects().hideToTray(); }

void dragWindow(uiCore& core) {
  // The docked overlay stays where it is.
  if (!core.ui().overlayMode) core.effects().dragWindow();
}

void setOverlayMode(uiCore& core, bool on) { core.effects().setOverlayMode(on); }

void setOpacity(uiCore& core, int percent, bool persist) {
  if (!core.ui().overlayMode) return;
  core.effects().setOverlayOpacity(percent, persist);
}

void syncNow(uiCore& core, const char* source) { core.effects().enqueue("sync", source); }

pairingOutcome pairingFor(std::string_view typed) {
  const std::string code(trimSpace(typed));
  if (code.empty()) return {"", kEnterCodeText};
  // The worker would only hear the site refuse it; the user is told now.
  if (!isPairingCode(code)) return {"", kPairingCodeHint};
  return {"pair:" + code, ""};
}

bool pairWithCode(uiCore& core, std::string_view typed, const char* source) {
  pairingOutcome outcome = pairingFor(typed);
  if (outcome.Command.empty()) {
    core.effects().setStatus(std::move(outcome.Status));
    return false;
  }
  core.effects().enqueue(outcome.Command, source);
  return true;
}

void openPairingField(uiCore& core) {
  core.ui().showPair = true;
  leaveJournal(core.ui());
  core.effects().surfacesChanged();
  core.effects().focusPairingField();
}

void cancelPairing(uiCore& core) {
  core.ui().showPair = false;
  core.effects().surfacesChanged();
}

void askRandom(uiCore& core) {
  if (core.ui().currentTab == overlayTab::championship) core.effects().startRandom();
}

void dismissRandom(uiCore& core) {
  core.effects().dismissRandom();
  core.effects().surfacesChanged();
}

void openJournal(uiCore& core) {
  uiState& ui = core.ui();
  if (!core.currentSnapshot()->Sync.Dashboard.Connected) {
    // Without an account, as "Istoricul meu": the Profil tab with the code field.
    ui.showPair = true;
    openTab(core, overlayTab::profile);
    return;
  }
  const bool elsewhere = ui.currentTab != overlayTab::profile;
  ui.currentTab = overlayTab::profile;
  ui.buildPlayer.clear();
  ui.journalOpen = true;
  ++ui.viewsOpened;
  if (elsewhere) core.effects().requestOverlay(false);
  core.effects().surfacesChanged();
}

bool retryGame(uiCore& core, std::string_view gameID, const char* source) {
  if (gameID.empty()) return false;
  {
    // The journal as the user sees it now: a game that left it, or that was
    // sent meanwhile, is not asked for.
    const sharedSnapshot shown = core.currentSnapshot();
    const journalEntry* entry = findShownGame(*shown->Sync.Journal, gameID);
    if (entry == nullptr || !(entry->Outcome == kOutcomeIgnored || entry->Outcome == kOutcomeWaiting)) return false;
  }
  core.effects().enqueue("retry:" + std::string(gameID), source);
  return true;
}

namespace {

// The lobby's lines as the user sees them now: on Campionat, over a loaded
// championship, never under the Random result (where neither face shows them).
lobbyLines shownLobby(uiCore& core) {
  if (core.ui().currentTab != overlayTab::championship) return {};
  const sharedSnapshot shown = core.currentSnapshot();
  if (!shown->RandomMessage.empty() || noData(shown->Content) || !shown->Content.Series) return {};
  return lobbyLinesFor(shown->Lobby);
}

}  // namespace

bool createLobby(uiCore& core) {
  if (shownLobby(core).Button != lobbyButton::create) return false;
  const bool asked = core.effects().createLobby();
  if (asked) core.effects().surfacesChanged();
  return asked;
}

bool joinLobbyTeam(uiCore& core, int team) {
  const lobbyLines lines = shownLobby(core);
  if (lines.Button != lobbyButton::join || lines.JoinSide != team) return false;
  const bool asked = core.effects().joinLobbyTeam(team);
  if (asked) core.effects().surfacesChanged();
  return asked;
}

void openSite(uiCore& core) { core.effects().launchSite(); }

void openLicenses(uiCore& core) { core.effects().showLicenses(); }

}  // namespace qv
