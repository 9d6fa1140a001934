// The program's end of the page tests, built from the real composition: the
// controller with the UI core, the window modes, the overlay feed and the
// web face over a scripted browser, with a recording window and shell and no
// network.
//
//   webui_tool list                      the situations, one per line
//   webui_tool state <situation>         the state text the page would receive
//   webui_tool act <situation> <msg>...  feeds page messages (the strings the
//                                        page posted) through the message
//                                        callback and handleWebAction; prints
//                                        what changed and the state afterwards
//   webui_tool key <situation> <vk> <ctrl 0|1>   the key callback, then the same
//   webui_tool host <situation> <page> <msg>...  the program's web parts over a
//                                        scripted browser host: the web
//                                        interface started with the page file
//                                        as its document, the page messages
//                                        given, then the document and every
//                                        script the host was asked to run
//
// A situation name may carry variants: "last10+overlay", "live+starting".
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/window_messages.h"
#include "overlay/ddragon_data.h"
#include "page/situations.h"
#include "random/random.h"
#include "support/ui_rig.h"
#include "webui/fake_web_host.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

const wallTime kNow = wallTime{} + 1'760'000'030s;

// A 2 x 1 PNG for the logo hand-over: small, and the page can tell it decoded.
const std::string kLogoPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01"
    "\x08\x02\x00\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0f\x49\x44\x41\x54\x78\x9c\x63\xe0\x15\x96\xb8"
    "\xbc\xbd\x16\x00\x05\x78\x02\x40\x1f\xa9\xc0\x3c\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    72);

// The program as the page sees it: the real parts, the page live (or
// starting) on the scripted browser. There is no site and no Data Dragon:
// the Random task's request is scripted (the situation's line, then a
// request that stays in flight) and the item catalogue arrives as the
// situation's names.
class program {
 public:
  // page: the document of the web interface (host), or empty for a page made
  // live at once.
  explicit program(situation s, std::string page = {}) : where_(std::move(s)), rig_("https://site.example", "", nullptr, kLogoPng) {
    rig_.now = kNow;
    resetStartupLog();
    (void)startupLog().attachPath(rig_.dir.file("startup.log"));
    hosted_ = !page.empty();
    if (hosted_) rig_.document = readFile(page).value_or("");

    uiState& ui = rig_.ui();
    const uiState& want = where_.UI;
    ui.mainWindow = fakeWindow::kMain;
    ui.surfaceVisible = true;
    ui.trayReady = true;
    ui.currentTab = want.currentTab;
    ui.buildPlayer = want.buildPlayer;
    ui.showPair = want.showPair;
    ui.journalOpen = want.journalOpen;
    ui.collapsed = want.collapsed;
    ui.overlayMode = want.overlayMode;
    ui.overlayAlpha = want.overlayAlpha;
    rig_.sync.ui.setStatus(where_.Status);
    rig_.sync.ui.updateDashboard(where_.Connected, where_.Account);
    rig_.sync.ui.setJournal(where_.Journal);
    // The lobby helper reads the client only where the situation says so
    // (and finds none); elsewhere it is stopped, so it never reads.
    if (!where_.LobbyRead) rig_.tasks().lobby().stop();

    // The feed publishes the situation's content through its own path: the
    // loader answers the request from its cache.
    rig_.app.requestOverlay(false);
    const overlayRequest request = rig_.tasks().feed().currentRequest();
    loader_.Now = [] { return kNow; };
    if (where_.Loaded) {
      overlayContent c = where_.Content;
      c.Key = request.key();
      loader_.Cache[c.Key] = c;
      loader_.Attempts[c.Key] = kNow;
      rig_.tasks().feed().turn(std::stop_token{}, loader_, rig_.poster);
    }
    if (!where_.ItemNames.empty()) {
      itemCatalogue catalogue;
      for (const auto& [id, name] : where_.ItemNames) catalogue.Data[id].Name = name;
      rig_.tasks().assets().storeItemNames(catalogue);
    }
    startRandom();
    // A hosted page starts from the beginning: its lifecycle sets the flags.
    if (!hosted_) {
      if (want.webStarting) {
        rig_.toReadyHook();
      } else {
        rig_.toLive();
      }
    }
    rig_.dispatch();
    if (where_.LobbyRead) {
      // The first read ends at once (no client): its view is the one shown.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!rig_.tasks().lobby().lobbySnapshot().Read && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      rig_.dispatch();
    }
    // The dashboard's arrival picks the tab and closes the pairing field as
    // it does at start-up; the situation's own view stands.
    ui.currentTab = want.currentTab;
    ui.showPair = want.showPair;
    ui.journalOpen = want.journalOpen;
    rig_.win.clear();
    rig_.shell.clear();
    // What the page holds from here is what the tool hands it.
    rig_.web().publisher().forgetLastState();
  }
  ~program() {
    {
      std::lock_guard lock(randomMutex_);
      ended_ = true;
    }
    randomWake_.notify_all();
    rig_.tasks().random().join();
    resetStartupLog();
  }

  // The web interface started over the scripted host, to the page's ready
  // hook, then the page's messages: the document the host was given and the
  // scripts it ran, in order.
  std::string host(const std::vector<std::string>& messages) {
    fakeHost& h = rig_.toReadyHook();
    for (const auto& m : messages) {
      h.message(m);
      rig_.dispatch();
    }
    jsonValue out = jsonValue::object();
    out["document"] = h.document;
    out["scripts"] = rig_.scripts();
    out["webActive"] = rig_.ui().webActive;
    out["fallback"] = rig_.web().lifecycle().webFallback();
    return *encodeJson(out);
  }

  // The state text the page receives now, or nothing when none is sent.
  std::optional<std::string> publish() {
    const std::size_t before = rig_.states().size();
    rig_.web().publish();
    if (rig_.states().size() == before) return std::nullopt;
    return rig_.web().publisher().lastWebState();
  }
  // From here on, report() counts the states sent and what the lifecycle did.
  std::string mark() {
    publish();
    sentBefore_ = rig_.states().size();
    hostCallsBefore_ = rig_.hostCalls.calls.size();
    wasLive_ = rig_.ui().webActive;
    logBefore_ = readFile(rig_.dir.file("startup.log")).value_or("").size();
    return rig_.web().publisher().lastWebState();
  }
  void message(const std::string& text) { rig_.web().actions().onWebMessage(text, rig_.ui().webStarting); }
  bool key(unsigned vk, bool ctrl) { return rig_.web().actions().onWebKey(vk, ctrl); }
  void drain() { rig_.web().handleActions(); }

  // What the actions did, as one JSON object.
  std::string report(const std::string& before) {
    const uiState& ui = rig_.ui();
    jsonValue out = jsonValue::object();
    // The page keeps its own rows; the drawn panel's page is the one to report.
    out["ui"] = {{"tab", ui.currentTab},           {"buildPlayer", ui.buildPlayer}, {"pageIndex", rig_.panel().view().PageIndex},
                 {"showPair", ui.showPair},        {"collapsed", ui.collapsed},     {"overlayMode", ui.overlayMode},
                 {"overlayAlpha", ui.overlayAlpha}, {"surfaceVisible", ui.surfaceVisible},
                 {"webActive", ui.webActive},      {"webStarting", ui.webStarting},
                 {"journalOpen", ui.journalOpen}};
    const overlayRequest r = rig_.tasks().feed().currentRequest();
    out["request"] = {{"key", r.key()}, {"force", r.Force}};
    out["commands"] = jsonValue::array();
    for (const auto& c : rig_.queued()) out["commands"].push_back(c);
    out["shell"] = jsonValue::array();
    for (const auto& c : rig_.shell.calls) {
      if (c.rfind("shellOpen", 0) == 0) out["shell"].push_back(c);
    }
    out["window"] = jsonValue::array();
    for (const auto& c : rig_.win.calls) {
      if (c.rfind("dragByCaption", 0) == 0 || c.rfind("showWindow", 0) == 0 || c.rfind("setLayeredAlpha", 0) == 0) {
        out["window"].push_back(c);
      }
    }
    out["lifecycle"] = lifecycle();
    const auto [busy, line] = rig_.tasks().random().randomSnapshot();
    out["random"] = {{"busy", busy}, {"message", line}};
    out["appearance"] = readFile(rig_.dir.file("appearance.json")).value_or("");
    out["queued"] = rig_.web().actions().size();
    out["wakes"] = rig_.poster.count(msgWebAction);
    // What the page holds now: the last state sent, during the actions or
    // by the repaint that follows them.
    publish();
    const std::string& now = rig_.web().publisher().lastWebState();
    out["sent"] = rig_.states().size() - sentBefore_;
    out["state"] = now.empty() ? jsonValue() : *parseJson(now);
    out["stateChanged"] = before != now;
    return *encodeJson(out);
  }

 private:
  // What the lifecycle did since mark(): going live, a failed attempt (as
  // the log says it), and each fitting of the web view.
  std::vector<std::string> lifecycle() {
    std::vector<std::string> done;
    if (!wasLive_ && rig_.ui().webActive) done.push_back("goLive");
    const std::string log = readFile(rig_.dir.file("startup.log")).value_or("").substr(logBefore_);
    constexpr std::string_view kFailed = "CSS startup failed at ";
    for (auto at = log.find(kFailed); at != std::string::npos; at = log.find(kFailed, at + 1)) {
      const auto end = log.find('\n', at);
      std::string line = log.substr(at + kFailed.size(), end - at - kFailed.size());
      const auto colon = line.find(": ");
      if (colon != std::string::npos) done.push_back("failWebUI " + line);
    }
    // Going live fits the web view as part of it.
    if (done.empty() || done.front() != "goLive") {
      for (std::size_t i = hostCallsBefore_; i < rig_.hostCalls.calls.size(); ++i) {
        if (rig_.hostCalls.calls[i] == "resize") done.push_back("syncWebUI");
      }
    }
    return done;
  }

  // The situation's Random state, reached the way the program reaches it:
  // a press whose request answers with the situation's line, or one still in
  // flight. Presses after that stay in flight until the tool ends.
  void startRandom() {
    rig_.tasks().random().setRequest([this](std::stop_token ctx, const std::string&) {
      std::unique_lock lock(randomMutex_);
      if (scripted_) {
        randomOutcome answered = std::move(*scripted_);
        scripted_.reset();
        return answered;
      }
      randomWake_.wait(lock, ctx, [this] { return ended_; });
      return randomOutcome{.Reply = {}, .Err = error(errRandomFailed)};
    });
    if (where_.RandomBusy) {
      rig_.tasks().random().start("token");
    } else if (!where_.RandomMessage.empty()) {
      // A reply the site did not post: its text is the line, as it stands.
      scripted_ = randomOutcome{};
      scripted_->Reply.Error = where_.RandomMessage;
      rig_.tasks().random().start("token");
      rig_.tasks().random().join();
    }
  }

  situation where_;
  std::mutex randomMutex_;
  std::condition_variable_any randomWake_;
  std::optional<randomOutcome> scripted_;
  bool ended_ = false;
  overlayLoader loader_{"https://127.0.0.1:1"};
  std::size_t sentBefore_ = 0;
  std::size_t hostCallsBefore_ = 0;
  std::size_t logBefore_ = 0;
  bool wasLive_ = false;
  bool hosted_ = false;
  uiRig rig_;
};

int usage() {
  std::fprintf(stderr, "usage: webui_tool list | state <situation> | act <situation> <message>... | "
                       "key <situation> <vk> <ctrl> | host <situation> <page> <message>...\n");
  return 2;
}

situation named(const std::string& name) {
  // A situation name may carry "+overlay", "+collapsed", "+starting" and
  // "+proto" (a live player named "__proto__").
  std::string baseName = name;
  std::vector<std::string> extras;
  while (true) {
    const auto plus = baseName.rfind('+');
    if (plus == std::string::npos) break;
    extras.push_back(baseName.substr(plus + 1));
    baseName.resize(plus);
  }
  auto found = findSituation(baseName);
  if (!found) {
    std::fprintf(stderr, "webui_tool: no situation %s\n", baseName.c_str());
    std::exit(2);
  }
  for (const auto& e : extras) {
    if (e == "overlay") found->UI.overlayMode = true;
    else if (e == "collapsed") found->UI.collapsed = true;
    else if (e == "starting") found->UI.webStarting = true;
    else if (e == "proto") {
      // A name a peer chooses that means something to JavaScript objects.
      if (found->Content.Game && !found->Content.Game->Players.empty()) {
        livePlayer& p = found->Content.Game->Players.back();
        p.RiotName = p.RiotID = p.Name = "__proto__";
      }
    }
    else {
      std::fprintf(stderr, "webui_tool: unknown variant %s\n", e.c_str());
      std::exit(2);
    }
  }
  return *found;
}

int run(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string verb = argv[1];
  if (verb == "list") {
    for (const auto& s : situations()) std::cout << s.Name << '\t' << s.About << '\n';
    return 0;
  }
  if (argc < 3) return usage();
  if (verb == "host") {
    if (argc < 4) return usage();
    program p(named(argv[2]), argv[3]);
    std::cout << p.host(std::vector<std::string>(argv + 4, argv + argc)) << '\n';
    return 0;
  }
  program p(named(argv[2]));
  if (verb == "state") {
    const auto text = p.publish();
    if (!text) return 1;
    const situation where = named(argv[2]);
    if (where.Lobby) {
      // The lobby found in a client, in the program's words for it.
      auto state = parseJson(*text);
      auto lobby = encodeJson(webLobbyOf(*where.Lobby));
      if (!state || !lobby) return 1;
      (*state)["lobby"] = *parseJson(*lobby);
      std::cout << *encodeJson(*state, jsonWriteOptions{.escapeLineSeparators = true}) << '\n';
      return 0;
    }
    std::cout << *text << '\n';
    return 0;
  }
  if (verb == "act") {
    const std::string before = p.mark();
    for (int i = 3; i < argc; ++i) p.message(argv[i]);
    p.drain();
    std::cout << p.report(before) << '\n';
    return 0;
  }
  if (verb == "key" && argc == 5) {
    const std::string before = p.mark();
    const bool handled = p.key(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 0)), std::string(argv[4]) == "1");
    p.drain();
    std::string out = p.report(before);
    out.insert(1, std::string("\"handled\":") + (handled ? "true," : "false,"));
    std::cout << out << '\n';
    return 0;
  }
  return usage();
}

}  // namespace
}  // namespace qv::test

int main(int argc, char** argv) { return qv::test::run(argc, argv); }
