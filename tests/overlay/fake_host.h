// The rest of the program as the window modes see it, recorded.
#pragma once

#include <string>
#include <vector>

#include "ui/window_modes.h"

namespace qv::test {

// Notifications are appended to calls in the order they arrive, so a test can check sequence as
// well as presence. Status texts are kept apart, and connected() answers whatever the test put in
// isConnected.
class fakeModeHost : public windowModeHost {
 public:
  bool isConnected = false;
  std::vector<std::string> calls;
  std::vector<std::string> statuses;

  bool connected() override { return isConnected; }
  // Forced requests get their own text.
  void requestOverlay(bool force) override { calls.push_back(force ? "requestOverlay force" : "requestOverlay"); }
  void layoutSurfaceControls() override { calls.push_back("layoutSurfaceControls"); }
  void syncWebUI() override { calls.push_back("syncWebUI"); }
  void publishWebState() override { calls.push_back("publishWebState"); }
  void setStatus(std::string text) override { statuses.push_back(std::move(text)); }
};

}  // namespace qv::test
