// The web interface's link to the rest of the UI thread: the page's actions
// carried out through the controller, the feed, Random and the window
// modes, and the page state taken from their snapshots. The browser host
// and its start-up plug in through webLifecycle and the publisher's script
// runner; everything else here is portable.
#pragma once

#include <string>

#include "ui/window_ops.h"
#include "shell/app_controller.h"
#include "shell/overlay_parts.h"
#include "sync/worker.h"
#include "webui/webui_actions.h"
#include "webui/webui_state.h"

namespace qv {

// What only the browser host knows: its controller, going live, failing an
// attempt, and fitting the web view to the window.
class webLifecycle {
 public:
  virtual ~webLifecycle() = default;
  virtual bool hasController() = 0;
  virtual void goLive() = 0;
  virtual void failWebUI(const std::string& stage, const std::string& error) = 0;
  virtual void syncWebUI() = 0;
};

class webBridge : public webActionHost, public webStateSource {
 public:
  webBridge(appController& app, overlayParts& parts, syncShared& sync, windowOps& win, uiPoster& poster);

  // The host, once it exists; without it "ready" and "uiError" do nothing
  // and the web view is not synced.
  void attachLifecycle(webLifecycle* lifecycle) { lifecycle_ = lifecycle; }

  webActionQueue& actions() { return actions_; }
  webPublisher& publisher() { return publisher_; }

  // msgWebAction: every queued action, in order.
  void drainWebActions() { handleWebActions(actions_, app_.ui(), *this); }

  // webStateSource
  webSnapshots takeWebSnapshots() override;

  // webActionHost
  overlayContent overlayData() override;
  dashboard currentDashboard() override;
  void requestOverlay(bool force) override;
  void overlayRepaint() override;
  void hideToTray() override;
  void syncWebUI() override;
  void dragWindow() override;
  void setOverlayMode(bool on) override;
  void setOverlayOpacity(int percent, bool persist) override;
  void enqueue(const std::string& command) override;
  void launchSite() override;
  void showLicenses() override;
  void startRandom() override;
  void dismissRandom() override;
  void publishWebUI() override;
  bool webHostHasController() override;
  void goLive() override;
  void failWebUI(const std::string& stage, const std::string& error) override;

 private:
  appController& app_;
  overlayParts& parts_;
  syncShared& sync_;
  windowOps& win_;
  webLifecycle* lifecycle_ = nullptr;
  webActionQueue actions_;
  webPublisher publisher_;
};

}  // namespace qv
