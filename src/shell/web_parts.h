// The drawn panel with the web interface joined to it: the window's web
// messages, the click on the fallback note (taken before the panel sees the
// click) and the note as the panel's last drawing step. The page side is the
// placeholder until the real page and its actions replace it here.
#pragma once

#include <memory>
#include <optional>

#include "edge/web_host.h"
#include "shell/panel_parts.h"
#include "shell/shell_ops.h"
#include "webui/lifecycle.h"
#include "webui/placeholder_page.h"

namespace qv {

class webParts final : public panelParts, private webUIShell {
 public:
  webParts(windowOps& win, syncShared& sync, uiPoster& poster, signal& quitSignal, shellSettings settings,
           shellOps& shell, overlayFeed::wallClock now = {});

  // Joins the web interface; once, after attach(controller) and before the window's messages.
  void attachWeb(appController& controller, webRuntime& runtime, webUISettings settings);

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
  panelScene scene() override;

  webUI* web() { return web_ ? &*web_ : nullptr; }

 private:
  // webUIShell
  void overlayRepaint() override;
  void shellOpen(const std::string& target) override;
  void queueOverlayImage(const std::string& key) override;

  windowOps& win_;
  uiPoster& poster_;
  shellOps& shell_;
  appController* controller_ = nullptr;
  std::unique_ptr<placeholderPage> page_;
  std::optional<webUI> web_;
};

}  // namespace qv
