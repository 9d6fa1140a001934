// A UI core host that records what the actions asked of it, one line per
// call, and shows them the snapshot a test sets.
#pragma once

#include <memory>
#include <string>

#include "support/call_log.h"
#include "ui/ui_actions.h"

namespace qv::test {

class recordingUiHost : public uiHost, public callLog {
 public:
  surfaceSnapshot shown;  // what takeSnapshot and currentSnapshot hand out
  int snapshotsTaken = 0;

  // The content and the dashboard the actions read.
  overlayContent& content() { return shown.Content; }
  dashboard& board() { return shown.Sync.Dashboard; }

  // Each one taken is a new generation: the test may have changed shown.
  sharedSnapshot takeSnapshot() override {
    auto s = std::make_shared<surfaceSnapshot>(shown);
    s->Generation = static_cast<std::uint64_t>(++snapshotsTaken);
    return s;
  }
  sharedSnapshot currentSnapshot() override { return std::make_shared<const surfaceSnapshot>(shown); }
  void requestOverlay(bool force) override { calls.push_back(force ? "requestOverlay force" : "requestOverlay"); }
  void overlayRepaint() override { calls.push_back("overlayRepaint"); }
  void hideToTray() override { calls.push_back("hideToTray"); }
  void syncWebUI() override { calls.push_back("syncWebUI"); }
  void publishWebUI() override { calls.push_back("publishWebUI"); }
  void dragWindow() override { calls.push_back("dragWindow"); }
  void setOverlayMode(bool on) override { calls.push_back(on ? "setOverlayMode on" : "setOverlayMode off"); }
  void setOverlayOpacity(int percent, bool persist) override {
    calls.push_back("setOverlayOpacity " + std::to_string(percent) + (persist ? " persist" : " preview"));
  }
  void enqueue(const std::string& command, const char* /*source*/) override { calls.push_back("enqueue " + command); }
  void setStatus(std::string text) override { calls.push_back("setStatus " + text); }
  void launchSite() override { calls.push_back("launchSite"); }
  void showLicenses() override { calls.push_back("showLicenses"); }
  void startRandom() override { calls.push_back("startRandom"); }
  void dismissRandom() override { calls.push_back("dismissRandom"); }
  void focusPairingField() override { calls.push_back("focusPairingField"); }
};

}  // namespace qv::test
