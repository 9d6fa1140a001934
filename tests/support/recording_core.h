// A UI core whose effects record what the actions asked of them, one line
// per call, and whose sources give the snapshot a test sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/call_log.h"
#include "ui/ui_core.h"

namespace qv::test {

class recordingCore : public uiEffects, public snapshotSources, public callLog {
 public:
  surfaceSnapshot shown;  // what the snapshots copy
  mutable int snapshotsTaken = 0;
  bool lobbyTakes = true;  // what the lobby task answers a press
  uiCore core{*this, *this};

  uiState& ui() { return core.ui(); }
  // The content and the dashboard the actions read.
  overlayContent& content() { return shown.Content; }
  dashboard& board() { return shown.Sync.Dashboard; }

  // Every look counts as a change: the test may have changed shown, so each
  // snapshot taken is a new generation.
  std::array<std::uint64_t, kSnapshotSources> changes() const override { return {++looks_, 0, 0, 0, 0}; }
  void fill(surfaceSnapshot& s) const override {
    const auto sources = s.Sources;
    s = shown;
    s.Sources = sources;
    ++snapshotsTaken;
  }

  void requestOverlay(bool force) override { calls.push_back(force ? "requestOverlay force" : "requestOverlay"); }
  void hideToTray() override { calls.push_back("hideToTray"); }
  void dragWindow() override { calls.push_back("dragWindow"); }
  void setOverlayMode(bool on) override { calls.push_back(on ? "setOverlayMode on" : "setOverlayMode off"); }
  void setOverlayOpacity(int percent, bool persist) override {
    calls.push_back("setOverlayOpacity " + std::to_string(percent) + (persist ? " persist" : " preview"));
  }
  void focusPairingField() override { calls.push_back("focusPairingField"); }
  void enqueue(const std::string& command, const char* /*source*/) override { calls.push_back("enqueue " + command); }
  void setStatus(std::string text) override { calls.push_back("setStatus " + text); }
  void launchSite() override { calls.push_back("launchSite"); }
  void showLicenses() override { calls.push_back("showLicenses"); }
  void openLink(const std::string& target) override { calls.push_back("openLink " + target); }
  bool createLobby() override {
    calls.push_back("createLobby");
    return lobbyTakes;
  }
  bool joinLobbyTeam(int team) override {
    calls.push_back("joinLobbyTeam " + std::to_string(team));
    return lobbyTakes;
  }
  void startRandom() override { calls.push_back("startRandom"); }
  void dismissRandom() override { calls.push_back("dismissRandom"); }
  void surfacesChanged() override { calls.push_back("surfacesChanged"); }

 private:
  mutable std::uint64_t looks_ = 0;
};

}  // namespace qv::test
