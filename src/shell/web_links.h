// The two joins between the browser host's lifecycle and the page's side of
// the program. The lifecycle (webUI) sees the page as a webPage: its
// document, where the host's message and key callbacks go, and the state
// publication. The bridge (webBridge) sees the host as a webLifecycle: its
// controller, going live, failing an attempt and fitting the web view.
#pragma once

#include <functional>
#include <string>

#include "ui/ui_state.h"
#include "webui/lifecycle.h"
#include "webui/web_page.h"
#include "webui/webui_bridge.h"

namespace qv {

// Where the page's bytes and the keyboard's state come from; on Windows the
// executable's PAGE resource and GetKeyState.
struct webPageSources {
  std::function<std::string()> html;
  // Whether Ctrl is held at this moment.
  std::function<bool()> ctrlDown;
};

// The real page over the bridge: its messages go to the action queue (a
// "ready" while starting gets its log line), F5 and Ctrl+R become "refresh",
// the queue is drained on msgWebAction, and the state goes out through the
// publisher.
class bridgePage final : public webPage {
 public:
  bridgePage(webBridge& bridge, const uiState& ui, webPageSources sources)
      : bridge_(bridge), ui_(ui), sources_(std::move(sources)) {}

  std::string html() override;
  void message(const std::string& text) override;
  bool key(unsigned virtualKey) override;
  void handleActions() override;
  void publish() override;
  void forgetPublished() override;

 private:
  webBridge& bridge_;
  const uiState& ui_;
  webPageSources sources_;
};

// The lifecycle as the bridge asks for it.
class lifecycleLink final : public webLifecycle {
 public:
  explicit lifecycleLink(webUI& web) : web_(web) {}

  bool hasController() override;
  void goLive() override { web_.goLive(); }
  void failWebUI(const std::string& stage, const std::string& error) override;
  void syncWebUI() override { web_.syncWebUI(); }

  // The publisher's script runner: the current host's Eval. Nothing runs
  // while there is no host.
  void eval(const std::string& script);

 private:
  webUI& web_;
};

}  // namespace qv
