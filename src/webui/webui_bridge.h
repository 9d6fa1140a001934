// The web face: the page's messages queued by the browser's callbacks and
// carried out on the UI thread through the UI core's actions, and the
// page's state published from the core's snapshot. The browser host and its
// start-up plug in through webLifecycle and the publisher's script runner;
// everything here is portable.
#pragma once

#include "site/ui_poster.h"
#include "ui/ui_actions.h"
#include "ui/ui_state.h"
#include "webui/webui_actions.h"
#include "webui/webui_state.h"

namespace qv {

class webBridge {
 public:
  webBridge(uiState& ui, uiHost& host, uiPoster& poster) : ui_(ui), host_(host), actions_(poster) {}

  // The host, once it exists; without it "ready" and "uiError" do nothing
  // and the web view is not synced.
  void attachLifecycle(webLifecycle* lifecycle) { lifecycle_ = lifecycle; }

  webActionQueue& actions() { return actions_; }
  webPublisher& publisher() { return publisher_; }

  // msgWebAction: every queued action, in order.
  void drainWebActions() { handleWebActions(actions_, ui_, host_, lifecycle_); }
  // The page's state, when it changed since the last one sent.
  void publishWebUI() { publisher_.publishWebUI(ui_, host_); }

 private:
  uiState& ui_;
  uiHost& host_;
  webLifecycle* lifecycle_ = nullptr;
  webActionQueue actions_;
  webPublisher publisher_;
};

}  // namespace qv
