// The web page, one of the UI core's two faces: the browser host's
// lifecycle, the page's messages and keys queued by the host's callbacks and
// carried out on the UI thread through the core's actions, and the page's
// state published from the core's snapshot. It is itself the page the
// lifecycle loads and the lifecycle the page's start-up actions reach.
#pragma once

#include <functional>
#include <string>

#include "edge/web_host.h"
#include "overlay/assets.h"
#include "panel/painter.h"
#include "site/ui_poster.h"
#include "ui/ui_core.h"
#include "ui/window_ops.h"
#include "webui/lifecycle.h"
#include "webui/web_page.h"
#include "webui/webui_actions.h"
#include "webui/webui_state.h"

namespace qv {

// Where the page's bytes and the keyboard's state come from; on Windows the
// executable's PAGE resource and GetKeyState.
struct webPageSources {
  std::function<std::string()> html;
  // Whether Ctrl is held at this moment.
  std::function<bool()> ctrlDown;
};

class webFace final : private webPage, private webUIShell, private webLifecycle {
 public:
  using logSink = webUI::logSink;

  webFace(uiCore& core, windowOps& win, uiPoster& poster, overlayAssets& assets, webRuntime& runtime,
          webUISettings settings, webPageSources page, logSink log = {});
  webFace(const webFace&) = delete;
  webFace& operator=(const webFace&) = delete;

  // The window's messages: msgStartWeb, the start-up timer, msgLoadWeb,
  // msgDisposeWeb, msgWebReady (while starting), msgWebAction, WM_DESTROY.
  void startWebUI() { web_.startWebUI(); }
  void timeoutWebUI() { web_.timeoutWebUI(); }
  void loadWebUI() { web_.loadWebUI(); }
  void disposeFailedWebUI() { web_.disposeFailedWebUI(); }
  void webReady() { web_.webReady(); }
  void handleActions() { handleWebActions(actions_, core_, this); }
  void closeHost() { web_.shutdown(); }

  // Fits, shows or hides the live web view; shown, the page gets the state.
  void syncWebUI() { web_.syncWebUI(); }
  // The page's state, when it changed since the last one sent.
  void publish() override;

  // The note on the drawn panel: its click (96-DPI coordinates; true when it
  // took it) and its drawing step, empty while there is no note.
  bool clickFallback(int x, int y) { return web_.clickFallback(x, y); }
  std::function<void(painter&)> fallbackStep();

  webUI& lifecycle() { return web_; }
  webActionQueue& actions() { return actions_; }
  webPublisher& publisher() { return publisher_; }

 private:
  // webPage
  std::string html() override;
  void message(const std::string& text) override;
  bool key(unsigned virtualKey) override;
  void forgetPublished() override { publisher_.forgetLastState(); }
  // webUIShell
  void overlayRepaint() override { core_.effects().surfacesChanged(); }
  void shellOpen(const std::string& target) override;
  void queueOverlayImage(const std::string& key) override { (void)assets_.queueOverlayImage(key); }
  // webLifecycle
  bool hasController() override;
  void goLive() override { web_.goLive(); }
  void failWebUI(const std::string& stage, const std::string& error) override;

  uiCore& core_;
  overlayAssets& assets_;
  webPageSources sources_;
  webActionQueue actions_;
  webPublisher publisher_;
  // Last: its hosts' callbacks reach the queue and the publisher.
  webUI web_;
};

}  // namespace qv
