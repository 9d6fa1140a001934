// The drawn panel with the web interface joined to it: the window's web
// messages, the click on the fallback note (taken before the panel sees the
// click), the note as the panel's last drawing step, and the page behind the
// host: its actions carried out through the bridge, its state sent through
// the live host.
#pragma once

#include <memory>
#include <optional>

#include "edge/web_host.h"
#include "shell/panel_parts.h"
#include "shell/shell_ops.h"
#include "shell/web_links.h"
#include "webui/lifecycle.h"
#include "webui/webui_bridge.h"

namespace qv {

class webParts : public panelParts, private webUIShell {
 public:
  webParts(windowOps& win, syncShared& sync, uiPoster& poster, signal& quitSignal, shellSettings settings,
           shellOps& shell, overlayFeed::wallClock now = {});

  // Joins the web interface; once, after attach(controller) and before the window's messages.
  void attachWeb(appController& controller, webRuntime& runtime, webUISettings settings, webPageSources page);

  void startWebUI() override;
  void timeoutWebUI() override;
  void loadWebUI() override;
  void disposeFailedWebUI() override;
  void webReady() override;
  void handleWebActions() override;
  void closeWebHost() override;
  void syncWebUI() override;
  void publishWebState() override;
  void overlayClick(int x, int y) override;

  // The panel's scene with the note as its last step while there is one.
  std::shared_ptr<panelScene> scene() override;

  webUI* web() { return web_ ? &*web_ : nullptr; }
  webBridge* bridge() { return bridge_.get(); }

 private:
  // webUIShell (overlayRepaint is the UI core host's)
  void overlayRepaint() override { overlayParts::overlayRepaint(); }
  void shellOpen(const std::string& target) override;
  void queueOverlayImage(const std::string& key) override;

  windowOps& win_;
  uiPoster& poster_;
  shellOps& shell_;
  appController* controller_ = nullptr;
  // Destroyed from the last: the lifecycle and its host go before the page
  // and the bridge that the host's callbacks reach.
  std::unique_ptr<webBridge> bridge_;
  std::unique_ptr<bridgePage> page_;
  std::optional<webUI> web_;
  std::unique_ptr<lifecycleLink> link_;
};

}  // namespace qv
