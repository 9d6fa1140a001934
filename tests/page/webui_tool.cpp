// The program's end of the page tests, built from the real publishing and
// action code: the controller, the window modes, the overlay feed and the
// web bridge, with a recording window and shell and no network.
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
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/window_messages.h"
#include "page/situations.h"
#include "support/ui_rig.h"
#include "webui/fake_web_host.h"
#include "webui/webui_bridge.h"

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

// The host's side of start-up, as far as the page can see it.
class toolLifecycle : public webLifecycle {
 public:
  explicit toolLifecycle(uiState& ui) : ui_(ui) {}
  std::vector<std::string> calls;
  bool hasController() override { return true; }
  void goLive() override {
    calls.push_back("goLive");
    ui_.webStarting = false;
    ui_.webActive = true;
  }
  void failWebUI(const std::string& stage, const std::string& error) override {
    calls.push_back("failWebUI " + stage + ": " + error);
    ui_.webStarting = false;
  }
  void syncWebUI() override { calls.push_back("syncWebUI"); }

 private:
  uiState& ui_;
};

// The real parts; only Random (which would ask the site) and the item
// names (which come from Data Dragon) are the situation's.
class toolParts : public bridgedOver<webParts> {
 public:
  using bridgedOver<webParts>::bridgedOver;
  situation* where = nullptr;
  std::vector<std::string> randomCalls;
  std::uint64_t randomChanges = 0;

  sharedSnapshot takeSnapshot() override {
    auto s = std::make_shared<surfaceSnapshot>(*bridgedOver<webParts>::takeSnapshot());
    s->RandomBusy = where->RandomBusy;
    s->RandomMessage = where->RandomMessage;
    s->ItemNames = where->ItemNames;
    // Random here is the situation's: its changes count as the program's own.
    s->Generation = (s->Generation & 0xFFFFFFFFu) | (randomChanges << 32);
    keepSnapshot(s);
    return s;
  }
  void startRandom() override {
    randomCalls.push_back("startRandom");
    if (where->RandomBusy) return;
    ++randomChanges;
    where->RandomBusy = true;
    where->RandomMessage = kRandomWorkingText;
  }
  void dismissRandom() override {
    randomCalls.push_back("dismissRandom");
    if (where->RandomBusy) return;
    where->RandomMessage.clear();
    ++randomChanges;
  }
};

class program {
 public:
  // page: the document of the web interface (host), or empty for the bridge alone.
  explicit program(situation s, std::string page = {}) : where_(std::move(s)), rig_("https://site.example") {
    rig_.now = kNow;
    rig_.parts.where = &where_;
    hosted_ = !page.empty();
    if (hosted_) {
      rig_.parts.attachWeb(rig_.app, runtime_, {rig_.dir.file("WebView2"), "https://download.example/", kLogoPng},
                           {[page] { return readFile(page).value_or(""); }, [] { return false; }});
    }
    lifecycle_ = std::make_unique<toolLifecycle>(rig_.ui());
    bridge_ = std::make_unique<webBridge>(rig_.ui(), rig_.parts, rig_.poster);
    bridge_->attachLifecycle(lifecycle_.get());
    bridge_->publisher().setEval([this](const std::string& script) { scripts_.push_back(script); });
    if (!hosted_) {
      rig_.parts.bridge = bridge_.get();
      rig_.parts.lifecycle = lifecycle_.get();
    }

    uiState& ui = rig_.ui();
    const uiState& want = where_.UI;
    ui.mainWindow = fakeWindow::kMain;
    ui.surfaceVisible = true;
    ui.trayReady = true;
    // A hosted page starts from the beginning: its lifecycle sets the flags.
    ui.webActive = !hosted_ && !want.webStarting;
    ui.webStarting = !hosted_ && want.webStarting;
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

    // The feed publishes the situation's content through its own path: the
    // loader answers the request from its cache.
    rig_.parts.requestOverlay(false);
    const overlayRequest request = rig_.parts.feed().currentRequest();
    loader_.Now = [] { return kNow; };
    if (where_.Loaded) {
      overlayContent c = where_.Content;
      c.Key = request.key();
      loader_.Cache[c.Key] = c;
      loader_.Attempts[c.Key] = kNow;
      rig_.parts.feed().turn(std::stop_token{}, loader_, rig_.poster);
    }
    dispatch();
    rig_.win.clear();
    rig_.shell.clear();
    lifecycle_->calls.clear();
  }

  // The window procedure's part for every message posted so far.
  void dispatch() {
    if (hosted_) rig_.dispatch();
  }

  // The web interface started over the scripted host, to the page's ready
  // hook, then the page's messages: the document the host was given and the
  // scripts it ran, in order.
  std::string host(const std::vector<std::string>& messages) {
    rig_.send(msgStartWeb);
    if (runtime_.hosts.empty()) return "{}";
    fakeHost& h = *runtime_.hosts.back();
    h.ready();
    dispatch();  // the settings and the document
    h.completed();
    dispatch();  // the ready hook
    for (const auto& m : messages) {
      h.message(m);
      dispatch();
    }
    jsonValue out = jsonValue::object();
    out["document"] = h.document;
    out["scripts"] = jsonValue::array();
    for (const auto& c : hostCalls_.calls) {
      if (c.rfind("eval ", 0) == 0) out["scripts"].push_back(c.substr(5));
    }
    out["webActive"] = rig_.ui().webActive;
    out["fallback"] = rig_.parts.web()->webFallback();
    return *encodeJson(out);
  }

  // The state text the page receives now, or nothing when none is sent.
  std::optional<std::string> publish() {
    const std::size_t before = scripts_.size();
    bridge_->publishWebUI();
    if (scripts_.size() == before) return std::nullopt;
    return bridge_->publisher().lastWebState();
  }
  // From here on, report() counts the states sent.
  std::string mark() {
    publish();
    sentBefore_ = scripts_.size();
    return bridge_->publisher().lastWebState();
  }
  void message(const std::string& text) { bridge_->actions().onWebMessage(text, rig_.ui().webStarting); }
  bool key(unsigned vk, bool ctrl) { return bridge_->actions().onWebKey(vk, ctrl); }
  void drain() { bridge_->drainWebActions(); }

  // What the actions did, as one JSON object.
  std::string report(const std::string& before) {
    const uiState& ui = rig_.ui();
    jsonValue out = jsonValue::object();
    out["ui"] = {{"tab", ui.currentTab},           {"buildPlayer", ui.buildPlayer}, {"pageIndex", ui.pageIndex},
                 {"showPair", ui.showPair},        {"collapsed", ui.collapsed},     {"overlayMode", ui.overlayMode},
                 {"overlayAlpha", ui.overlayAlpha}, {"surfaceVisible", ui.surfaceVisible},
                 {"webActive", ui.webActive},      {"webStarting", ui.webStarting},
                 {"journalOpen", ui.journalOpen}};
    const overlayRequest r = rig_.parts.feed().currentRequest();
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
    out["lifecycle"] = lifecycle_->calls;
    out["random"] = rig_.parts.randomCalls;
    out["appearance"] = readFile(rig_.dir.file("appearance.json")).value_or("");
    out["queued"] = bridge_->actions().size();
    out["wakes"] = rig_.poster.count(msgWebAction);
    // What the page holds now: the last state sent, during the actions or
    // by the repaint that follows them.
    publish();
    const std::string& now = bridge_->publisher().lastWebState();
    out["sent"] = scripts_.size() - sentBefore_;
    out["state"] = now.empty() ? jsonValue() : *parseJson(now);
    out["stateChanged"] = before != now;
    return *encodeJson(out);
  }

 private:
  situation where_;
  overlayLoader loader_{"https://127.0.0.1:1"};
  std::vector<std::string> scripts_;
  std::size_t sentBefore_ = 0;
  callLog hostCalls_;
  fakeRuntime runtime_{hostCalls_};
  bool hosted_ = false;
  // After the runtime, so the web interface ends before the hosts it holds.
  uiRig<toolParts> rig_;
  std::unique_ptr<toolLifecycle> lifecycle_;
  std::unique_ptr<webBridge> bridge_;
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
