#include "ui/ui_actions.h"

#include <algorithm>

#include "base/text.h"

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

void leaveJournal(uiState& ui) {
  ui.journalOpen = false;
  ui.journalSelected.clear();
  ui.journalHover = -1;
}

}  // namespace

void openTab(uiState& ui, uiHost& host, overlayTab tab) {
  if (tabNumber(tab) < 0 || tabNumber(tab) > tabNumber(overlayTab::profile)) return;
  ui.currentTab = tab;
  ui.buildPlayer.clear();
  ui.pageIndex = 0;
  ui.historyIndex = 0;
  ui.focusedPlayer.clear();
  ui.hoveredItem.clear();
  leaveJournal(ui);
  host.requestOverlay(false);
  host.overlayRepaint();
}

namespace {

// Tab 5 with this player's matches, from the first.
void showMatchesOf(uiState& ui, uiHost& host, const std::string& name) {
  ui.buildPlayer = name;
  ui.currentTab = overlayTab::player;
  ui.historyIndex = 0;
  ui.hoveredItem.clear();
  host.requestOverlay(false);
  host.overlayRepaint();
}

// The entry for a game id among those the journal's view holds, or nullptr.
const journalEntry* findShownGame(const journalView& view, std::string_view id) {
  const auto it = std::ranges::find(view.Newest, id, &journalEntry::GameID);
  return it == view.Newest.end() ? nullptr : &*it;
}

}  // namespace

void openPlayer(uiState& ui, uiHost& host, const std::string& name) {
  if (name.empty()) return;
  const sharedSnapshot shown = host.currentSnapshot();
  const auto& players = shown->Content.Players;
  if (std::none_of(players.begin(), players.end(), [&](const boardPlayer& p) { return p.Name == name; })) return;
  showMatchesOf(ui, host, name);
}

void backToBoard(uiState& ui, uiHost& host) {
  if (ui.currentTab != overlayTab::player) return;
  ui.currentTab = overlayTab::last10;
  ui.buildPlayer.clear();
  ui.historyIndex = 0;
  ui.hoveredItem.clear();
  host.requestOverlay(false);
  host.overlayRepaint();
}

void openMyHistory(uiState& ui, uiHost& host) {
  // The snapshot is held for as long as its dashboard is read.
  const sharedSnapshot shown = host.currentSnapshot();
  const dashboard& d = shown->Sync.Dashboard;
  if (d.Connected) {
    showMatchesOf(ui, host, d.PlayerKey);
    return;
  }
  // Without an account: the Profil tab, with the code field.
  ui.showPair = true;
  openTab(ui, host, overlayTab::profile);
}

void refreshNow(uiState& /*ui*/, uiHost& host) {
  host.requestOverlay(true);
  host.publishWebUI();
}

void toggleCollapse(uiState& ui, uiHost& host) {
  ui.collapsed = !ui.collapsed;
  host.overlayRepaint();
}

void hideWindow(uiState& /*ui*/, uiHost& host) {
  host.hideToTray();
  host.syncWebUI();
}

void dragWindow(uiState& ui, uiHost& host) {
  // The docked overlay stays where it is.
  if (!ui.overlayMode) host.dragWindow();
}

void setOverlayMode(uiState& /*ui*/, uiHost& host, bool on) { host.setOverlayMode(on); }

void setOpacity(uiState& ui, uiHost& host, int percent, bool persist) {
  if (!ui.overlayMode) return;
  host.setOverlayOpacity(percent, persist);
}

void syncNow(uiState& /*ui*/, uiHost& host, const char* source) { host.enqueue("sync", source); }

pairingOutcome pairingFor(std::string_view typed) {
  const std::string code(trimSpace(typed));
  if (code.empty()) return {"", kEnterCodeText};
  // The worker would only hear the site refuse it; the user is told now.
  if (!isPairingCode(code)) return {"", kPairingCodeHint};
  return {"pair:" + code, ""};
}

bool pairWithCode(uiState& /*ui*/, uiHost& host, std::string_view typed, const char* source) {
  pairingOutcome outcome = pairingFor(typed);
  if (outcome.Command.empty()) {
    host.setStatus(std::move(outcome.Status));
    return false;
  }
  host.enqueue(outcome.Command, source);
  return true;
}

void openPairingField(uiState& ui, uiHost& host) {
  ui.showPair = true;
  leaveJournal(ui);
  host.overlayRepaint();
  host.focusPairingField();
}

void cancelPairing(uiState& ui, uiHost& host) {
  ui.showPair = false;
  host.overlayRepaint();
}

void askRandom(uiState& ui, uiHost& host) {
  if (ui.currentTab == overlayTab::championship) host.startRandom();
}

void dismissRandom(uiState& /*ui*/, uiHost& host) {
  host.dismissRandom();
  host.overlayRepaint();
}

void openJournal(uiState& ui, uiHost& host) {
  if (!host.currentSnapshot()->Sync.Dashboard.Connected) {
    // Without an account, as "Istoricul meu": the Profil tab with the code field.
    ui.showPair = true;
    openTab(ui, host, overlayTab::profile);
    return;
  }
  const bool elsewhere = ui.currentTab != overlayTab::profile;
  ui.currentTab = overlayTab::profile;
  ui.buildPlayer.clear();
  ui.pageIndex = 0;
  ui.hoveredItem.clear();
  leaveJournal(ui);
  ui.journalOpen = true;
  if (elsewhere) host.requestOverlay(false);
  host.overlayRepaint();
}

bool retryGame(uiState& /*ui*/, uiHost& host, std::string_view gameID, const char* source) {
  if (gameID.empty()) return false;
  {
    // The journal as the user sees it now: a game that left it, or that was
    // sent meanwhile, is not asked for.
    const sharedSnapshot shown = host.currentSnapshot();
    const journalEntry* entry = findShownGame(*shown->Sync.Journal, gameID);
    if (entry == nullptr || !(entry->Outcome == kOutcomeIgnored || entry->Outcome == kOutcomeWaiting)) return false;
  }
  host.enqueue("retry:" + std::string(gameID), source);
  return true;
}

void openSite(uiState& /*ui*/, uiHost& host) { host.launchSite(); }

void openLicenses(uiState& /*ui*/, uiHost& host) { host.showLicenses(); }

}  // namespace qv
