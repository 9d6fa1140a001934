// The surface's parts with the web interface joined to them: the window's
// web messages, the click on the fallback note (taken before the panel sees
// the click) and the note drawn over the native panel. The page side is the
// placeholder until the real page and its actions replace it here.
#pragma once

#include <memory>
#include <optional>

#include "edge/web_host.h"
#include "overlay/canvas.h"
#include "shell/overlay_parts.h"
#include "shell/shell_ops.h"
#include "webui/lifecycle.h"
#include "webui/placeholder_page.h"

namespace qv {

class webParts final : public overlayParts, private webUIShell {
 public:
  webParts(windowOps& win, syncShared& sync, uiPoster& poster, Signal& quitSignal, shellSettings settings,
           shellOps& shell, overlayFeed::Clock now = {});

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

  // After the native panel is drawn.
  void drawWebFallback(canvas& c) const;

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
