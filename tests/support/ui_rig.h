// The UI as the program composes it: the controller with the UI core, the
// overlay tasks, the drawn panel and the web page, over recording fakes of
// the window, the shell and the browser runtime, a temporary data folder
// and a fixed clock. The one object graph every suite of the UI builds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/window_messages.h"
#include "overlay/loader_env.h"
#include "shell/app_controller.h"
#include "shell/fake_shell.h"
#include "support/call_log.h"
#include "support/temp_folder.h"
#include "sync/state.h"
#include "ui/fake_window.h"
#include "webui/fake_web_host.h"

namespace qv::test {

// An lParam holding a client point, as Windows packs it.
inline std::intptr_t packPoint(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                    static_cast<std::uint16_t>(x));
}

inline constexpr const char* kRigDocument = "<!doctype html><title>Quarvelin</title>";
inline constexpr const char* kRigDownloadPage = "https://download.example/webview2/";

class uiRig {
 public:
  // dataFolder, when given, is a path under dir that the program uses as
  // its data folder instead of dir itself (one that is not there, say).
  // browser, when given, is the runtime in place of the scripted one; it
  // must outlive the rig. logoBytes: the logo the page is handed.
  explicit uiRig(std::string siteOrigin = "https://127.0.0.1:1", std::string dataFolder = "",
                 webRuntime* browser = nullptr, std::string logoBytes = "PNG")
      : siteOrigin_(std::move(siteOrigin)),
        dataFolder_(std::move(dataFolder)),
        logoPng(std::move(logoBytes)),
        app(win, shell, sync, poster, quit, settings(), browser != nullptr ? *browser : runtime,
            {dir.file("WebView2"), kRigDownloadPage, logoPng},
            {[this] { return document; }, [this] { return ctrl; }},
            [this] { return logo ? logo() : std::string(); }, [this] { return now; }) {}
  uiRig(const uiRig&) = delete;
  uiRig& operator=(const uiRig&) = delete;
  ~uiRig() {
    quit.close();
    app.tasks().random().join();
  }

  shellSettings settings() {
    // The lobby helper finds no League client unless a test gives it one.
    return {dataFolder_.empty() ? dir.path() : dir.file(dataFolder_), siteOrigin_,
            [this] { return league ? league() : noLeagueDiscovery(); }};
  }
  uiState& ui() { return app.ui(); }
  uiCore& core() { return app.core(); }
  overlayTasks& tasks() { return app.tasks(); }
  panelFace& panel() { return app.panel(); }
  webFace& web() { return app.web(); }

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
  // Publishes content for whatever the feed asks now, as a load that found
  // it in the loader's cache would; true when the feed took it.
  bool arrive(overlayContent content) {
    app.requestOverlay(false);
    overlayLoader loader = siteOnlyLoader("https://127.0.0.1:1");
    loader.Now = [this] { return now; };
    content.Key = tasks().feed().currentRequest().key();
    content.At = now;
    loader.Cache[content.Key] = content;
    loader.Attempts[content.Key] = now;
    return tasks().feed().turn(std::stop_token{}, loader, poster);
  }

  // The browser's newest host, taken up to the page's own "ready" hook run.
  fakeHost& toReadyHook() {
    send(msgStartWeb);
    fakeHost& host = *runtime.hosts.back();
    host.ready();
    dispatch();  // msgLoadWeb
    host.completed();
    dispatch();  // msgWebReady
    return host;
  }
  // The same, then the page says "ready": the page is live.
  fakeHost& toLive() {
    fakeHost& host = toReadyHook();
    host.message(R"({"action":"ready"})");
    dispatch();
    return host;
  }
  // The scripts the pages were given, in order; the states alone.
  std::vector<std::string> scripts() const {
    std::vector<std::string> out;
    for (const auto& c : hostCalls.calls) {
      if (c.rfind("eval ", 0) == 0) out.push_back(c.substr(5));
    }
    return out;
  }
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    for (auto& s : scripts()) {
      if (s.rfind("window.quarvelinUpdate", 0) == 0) out.push_back(s);
    }
    return out;
  }

  // A paired user named owner, as the worker reports one.
  void connect(const std::string& owner, const std::string& riotName = "") {
    state s;
    s.Owner = owner;
    s.RiotName = riotName;
    sync.ui.updateDashboard(true, s);
  }

 private:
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
  // The browser: each host it makes logs into hostCalls.
  callLog hostCalls;
  fakeRuntime runtime{hostCalls};
  // The page's document, whether Ctrl is held, the logo's bytes (the
  // resources and the keyboard of the real program).
  std::string document = kRigDocument;
  bool ctrl = false;
  std::string logoPng;
  std::function<std::string()> logo;
  // How the lobby helper finds the League client (a simulator); none by default.
  leagueDiscovery league;
  appController app;
};

}  // namespace qv::test
