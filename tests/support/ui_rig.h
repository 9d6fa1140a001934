// The UI core's host with a face and the controller in front of them, over
// recording fakes of the window and the shell, a temporary data folder and a
// fixed clock: the one object graph every suite of the UI builds. Parts is
// the face under test (overlayParts, panelParts, webParts) or the
// controller's recording fake (fakeParts).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "shell/app_controller.h"
#include "shell/fake_shell.h"
#include "shell/overlay_parts.h"
#include "shell/panel_parts.h"
#include "shell/web_parts.h"
#include "support/temp_folder.h"
#include "sync/state.h"
#include "ui/fake_window.h"
#include "webui/webui_bridge.h"

namespace qv::test {

// An lParam holding a client point, as Windows packs it.
inline std::intptr_t packPoint(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                    static_cast<std::uint16_t>(x));
}

// The UI core's host as the web parts join it to the page, without a
// browser: once a test gives them, the state goes out through its bridge and
// the web view is fitted through its lifecycle; until then, as Base does.
template <class Base>
class bridgedOver : public Base {
 public:
  using Base::Base;
  webBridge* bridge = nullptr;
  webLifecycle* lifecycle = nullptr;
  void publishWebState() override {
    if (bridge != nullptr) {
      bridge->publishWebUI();
    } else {
      Base::publishWebState();
    }
  }
  void syncWebUI() override {
    if (lifecycle != nullptr) {
      lifecycle->syncWebUI();
    } else {
      Base::syncWebUI();
    }
  }
};
using bridgedParts = bridgedOver<overlayParts>;

template <class Parts>
class uiRig {
 public:
  // dataFolder, when given, is a path under dir that the program uses as
  // its data folder instead of dir itself (one that is not there, say).
  explicit uiRig(std::string siteOrigin = "https://127.0.0.1:1", std::string dataFolder = "")
      : siteOrigin_(std::move(siteOrigin)),
        dataFolder_(std::move(dataFolder)),
        parts(makeParts()),
        app(win, shell, sync, quit, parts, settings()) {
    if constexpr (std::is_base_of_v<overlayParts, Parts>) parts.attach(app);
  }
  uiRig(const uiRig&) = delete;
  uiRig& operator=(const uiRig&) = delete;
  ~uiRig() {
    quit.close();
    if constexpr (std::is_base_of_v<overlayParts, Parts>) parts.random().join();
  }

  shellSettings settings() const { return {dataFolder_.empty() ? dir.path() : dir.file(dataFolder_), siteOrigin_}; }
  uiState& ui() { return app.ui(); }

  // The window procedure for one message.
  std::optional<std::intptr_t> send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    return app.handleMessage(message, wParam, lParam);
  }
  // The window procedure for every message posted so far, in order, and
  // for those they post in turn.
  void dispatch() {
    while (auto m = poster.take()) send(*m);
  }
  // What the sync worker has been offered, emptying its queue.
  std::vector<std::string> queued() {
    std::vector<std::string> items;
    while (auto c = sync.commandQueue.tryReceive()) items.push_back(*c);
    return items;
  }
  // A paired user named owner, as the worker reports one.
  void connect(const std::string& owner, const std::string& riotName = "") {
    state s;
    s.Owner = owner;
    s.RiotName = riotName;
    sync.ui.updateDashboard(true, s);
  }

 private:
  Parts makeParts() {
    if constexpr (std::is_base_of_v<webParts, Parts>) {
      return Parts(win, sync, poster, quit, settings(), shell, [this] { return now; });
    } else if constexpr (std::is_base_of_v<overlayParts, Parts>) {
      return Parts(win, sync, poster, quit, settings(), [this] { return now; });
    } else {
      return Parts();
    }
  }

  std::string siteOrigin_;
  std::string dataFolder_;

 public:
  tempFolder dir;
  fakeWindow win;
  fakeShell shell;
  countingPoster poster;
  syncShared sync{poster};
  signal quit;
  wallTime now = wallTime{} + std::chrono::seconds(1'000'000);
  Parts parts;
  appController app;
};

}  // namespace qv::test
