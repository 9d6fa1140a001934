// The web interface as the program composes it (the web face: the
// lifecycle, the page's actions and state) over the real
// Chromium host, with scripted WebView2 objects underneath: the whole
// start-up to the live page with its logo and first state, and the stage
// each failure of the host ends in.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/files.h"
#include "base/log.h"
#include "base/window_messages.h"
#include "edge/chromium_host_win.h"
#include "edge/fake_sdk_win.h"
#include "support/ui_rig.h"
#include "support/web_state_script.h"

namespace qv {
namespace {

using test::fakeSdk;

constexpr HRESULT kFailed = static_cast<HRESULT>(0x80004005);
constexpr std::uintptr_t kWindow = 0x1234;
// The page as the program would carry it; the real bytes are the browser tests'.
constexpr const char* kDocument = "<!doctype html><html lang=\"ro\"><title>Quarvelin</title><p>Profil · ă î ș ț</p>";

// The runtime: a version, and Chromium hosts whose environment is the case's fake.
struct scriptedRuntime final : webRuntime {
  explicit scriptedRuntime(fakeSdk& s) : sdk(s) {}
  result<std::string> installedVersion() override { return std::string("120.0.2210.91"); }
  // Builds a real chromiumHost in which the environment request is scripted. The request keeps the
  // completion handler and does not call it, so the test decides when the environment arrives; the
  // HRESULT returned is the immediate answer to the request.
  std::unique_ptr<webHost> newHost(webHostOptions options) override {
    auto h = std::make_unique<chromiumHost>(
        [this](const std::wstring&, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
            -> result<HRESULT> {
          // Kept as a bare pointer without AddRef, so it is usable only while the host side still
          // holds the handler.
          envHandler = handler;
          return createEnvironment;
        },
        std::move(options));
    // Ownership leaves with the returned pointer; this list only lets tests look inside. It relies
    // on the web face keeping its hosts, retired ones included.
    hosts.push_back(h.get());
    return h;
  }
  fakeSdk& sdk;
  // Set before startWebUI to have the request itself refused. With S_OK the outcome comes later,
  // through envHandler.
  HRESULT createEnvironment = S_OK;
  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* envHandler = nullptr;
  std::vector<chromiumHost*> hosts;
};

// The WebView2 side: made before the rig and gone after it, since the hosts
// the web face keeps hold its objects.
struct chromiumSide {
  // Declared first, because chromium is constructed with a reference to it.
  fakeSdk sdk;
  scriptedRuntime chromium{sdk};
};

// The order of the bases carries the lifetimes: they are built left to right and destroyed in
// reverse, so chromium exists when uiRig takes its address and outlives the hosts uiRig holds.
struct edgeRig : chromiumSide, test::uiRig {
  edgeRig() : uiRig("https://127.0.0.1:1", "", &chromium) {
    // The list of unexpected calls and the startup log outlast a single rig, so both are cleared
    // here, or one test's leftovers would count against the next.
    test::unexpectedCalls().clear();
    resetStartupLog();
    EXPECT_TRUE(startupLog().attachPath(dir.file("startup.log")));
    document = kDocument;
    ui().mainWindow = kWindow;
    ui().surfaceVisible = true;
    ui().currentTab = overlayTab::profile;
  }
  // Makes each test fail on calls the fakes did not expect, without the test having to ask. The
  // log is let go here because its file lies in dir, which goes away with the base class right
  // after.
  ~edgeRig() {
    resetStartupLog();
    EXPECT_EQ(test::unexpectedCalls(), std::vector<std::string>{});
  }

  // Hides the web() of uiRig and gives its lifecycle part directly. A test that needs the
  // publisher writes r.uiRig::web().
  webUI& web() { return uiRig::web().lifecycle(); }
  // Needs startWebUI first, as envHandler is null until the host has made its request. The
  // environment is passed along even with a failing code, so the host has to go by the code and
  // not by the pointer.
  void environmentArrives(HRESULT r = S_OK) { chromium.envHandler->Invoke(r, &sdk.environment); }
  // Comes after environmentArrives, since the handler is there only once the host has asked the
  // environment for a controller.
  void controllerArrives(HRESULT r = S_OK) { sdk.environment.controllerHandler->Invoke(r, &sdk.controller); }
  // Returns whether the navigation may go on. A cancel flag the host never wrote counts as
  // allowed.
  bool navigate(const std::string& uri, UINT64 id) {
    test::fakeStartingArgs args;
    args.uri = uri;
    args.id = id;
    sdk.view.NavigationStarting->Invoke(&sdk.view, &args);
    return !args.cancel.value_or(false);
  }
  // The status is filled in even on success, so a host that looked at it without checking success
  // first would report a failure. The constant has the value 9, which the failure text shows.
  void complete(UINT64 id, bool success = true) {
    test::fakeCompletedArgs args;
    args.id = id;
    args.success = success;
    args.status = COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED;
    sdk.view.NavigationCompleted->Invoke(&sdk.view, &args);
  }
  // The source is the URI the message claims to come from; the host compares it with the document
  // it learned from navigate().
  void say(const std::string& source, const std::string& text) {
    test::fakeMessageArgs args;
    args.source = source;
    args.text = text;
    sdk.view.WebMessageReceived->Invoke(&sdk.view, &args);
  }
  // A key-down as WebView2 reports it; the answer is the event's Handled.
  std::optional<bool> press(UINT key) {
    // An empty result means the host left Handled unwritten, which is different from writing
    // false.
    test::fakeKeyArgs args;
    args.kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
    args.key = key;
    sdk.controller.AcceleratorKeyPressed->Invoke(&sdk.controller, &args);
    return args.handled;
  }
  // Start-up until the page was submitted.
  void toPage() {
    // The order is fixed, as each step supplies what the next one uses. The arrival of the
    // controller only posts a message; the settings, the bounds and NavigateToString happen in
    // dispatch().
    web().startWebUI();
    environmentArrives();
    controllerArrives();
    dispatch();
  }
  // Splits the file at newlines. A last line without one is still taken, a missing file gives no
  // lines, and a carriage return stays at the end for the caller to strip.
  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    const std::string text = readFile(dir.file("startup.log")).value_or("");
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  // A log line ends with the text (each begins with the process and the time).
  bool logged(const std::string& line) const {
    // Takes a copy so the carriage return can be dropped. The length is compared first because
    // l.size() - line.size() is unsigned and would wrap around for a line shorter than the text.
    for (std::string l : log()) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.size() >= line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0) return true;
    }
    return false;
  }
};

TEST(WebUIOverChromium, FromStartToLive) {
  edgeRig r;
  r.web().startWebUI();
  // This stage lasts through both waits, for the environment and for the controller, so failures
  // of either are reported under it.
  EXPECT_EQ(r.web().webStage(), "controller");
  r.environmentArrives();
  r.controllerArrives();
  EXPECT_TRUE(r.logged("WebView2 event handlers registered"));
  EXPECT_TRUE(r.logged("WebView2 controller ready"));
  // Cleared so that the list below holds what the dispatch does and nothing from the registration
  // of the handlers.
  r.sdk.log.clear();
  r.dispatch();
  // The exact order is part of the check: the settings, the background, the bounds and the
  // visibility all come before NavigateToString, so the page does not start under the runtime's
  // defaults.
  EXPECT_EQ(r.sdk.log.calls,
            (std::vector<std::string>{"get_Settings", "put_IsScriptEnabled 1", "put_IsWebMessageEnabled 1",
                                      "put_AreDevToolsEnabled 0", "put_AreDefaultContextMenusEnabled 0",
                                      "put_IsStatusBarEnabled 0", "put_AreDefaultScriptDialogsEnabled 0",
                                      "put_AreHostObjectsAllowed 0", "put_IsZoomControlEnabled 0",
                                      "put_AreBrowserAcceleratorKeysEnabled 0", "put_IsGeneralAutofillEnabled 0",
                                      "put_IsPasswordAutosaveEnabled 0",
                                      "put_DefaultBackgroundColor 255 13 19 24", "put_Bounds 0 0 0 0",
                                      "put_IsVisible 1", "NavigateToString"}));
  // One reference is the fake's own. Anything above it would be an interface the host took and did
  // not release.
  EXPECT_EQ(r.sdk.view.settings.refs, 1u);  // released again, with its later interfaces
  // The fake's own reference plus the one the host keeps while it is open; it falls back to 1 once
  // the host is closed.
  EXPECT_EQ(r.sdk.controller.refs, 2u);     // the second interface was released
  EXPECT_EQ(r.sdk.view.document, kDocument);  // through UTF-16 and back, unchanged

  const std::string uri = "data:text/html;charset=utf-8;base64,PCFkb2N0eXBlIGh0bWw+";
  // Stores both the URI and the id 3. The completion has to carry the same id to move the stage on
  // to bridge, and later messages have to carry the same URI.
  EXPECT_TRUE(r.navigate(uri, 3));
  r.complete(3);
  EXPECT_EQ(r.web().webStage(), "bridge");
  r.sdk.log.clear();
  r.dispatch();
  // The && keeps the script harmless when the page has not defined the function yet.
  EXPECT_EQ(r.sdk.log.calls, std::vector<std::string>{"ExecuteScript window.quarvelinReady&&window.quarvelinReady()"});

  // A well-formed ready, but its source is not the stored URI, so it does not make the page live.
  r.say("https://elsewhere.example/", R"({"action":"ready"})");
  r.dispatch();
  EXPECT_FALSE(r.ui().webActive);
  r.say(uri, R"({"action":"ready"})");
  // Cleared between receiving the message and dispatching it, so the log shows what going live
  // does.
  r.sdk.log.clear();
  r.dispatch();
  EXPECT_TRUE(r.ui().webActive);
  EXPECT_FALSE(r.ui().webStarting);
  EXPECT_TRUE(r.logged("CSS interface ready"));
  // The logo first, then the repaint fits and shows the view and sends the first state.
  ASSERT_FALSE(r.sdk.log.calls.empty());
  EXPECT_EQ(r.sdk.log.calls.front(), R"(ExecuteScript window.quarvelinLogo("data:image/png;base64,UE5H"))");
  // Two scripts in all, the logo and the first state: a repaint that sent the state twice would
  // give three.
  EXPECT_EQ(r.sdk.log.count("ExecuteScript"), 2) << ::testing::PrintToString(r.sdk.log.calls);
  const std::string& state = r.uiRig::web().publisher().lastWebState();
  // The tab the rig chose at the start, overlayTab::profile, appears in the state as 4.
  EXPECT_NE(state.find(R"("tab":4)"), std::string::npos);
  EXPECT_EQ(r.sdk.log.calls.back(), "ExecuteScript " + webUpdateScript(state));
  EXPECT_EQ(r.sdk.log.last("put_IsVisible"), "put_IsVisible 1");
  // The document is fixed now: not even a fresh submission's URI could replace it.
  EXPECT_FALSE(r.chromium.hosts[0]->chromium().doc.pending);
  // The page is live, so pending is off and another data URI is refused even with a new id.
  EXPECT_FALSE(r.navigate("data:text/html,<p>other</p>", 4));
  // A second "ready" changes nothing.
  r.say(uri, R"({"action":"ready"})");
  r.sdk.log.clear();
  r.dispatch();
  EXPECT_TRUE(r.sdk.log.calls.empty());

  // The page's tab action: a new state for the page.
  r.say(uri, R"({"action":"tab","value":"3"})");
  r.dispatch();
  EXPECT_EQ(r.ui().currentTab, overlayTab::overall);
  // A logged call is the method name, a blank and the script, so cutting after the first blank
  // leaves the script itself.
  const std::string sent = r.sdk.log.last("ExecuteScript");
  EXPECT_NE(test::stateInScript(sent.substr(sent.find(' ') + 1)).find(R"("tab":3)"), std::string::npos) << sent;

  // Keys: F5 and Ctrl+R are the program's, R alone the page's.
  EXPECT_EQ(r.press(0x74), true);
  EXPECT_EQ(r.press(0x52), false);
  // The key event carries no modifier, so the host has to ask for the state of Ctrl separately;
  // this is the rig's answer to it. The same key 0x52 changes from not handled to handled.
  r.ctrl = true;
  EXPECT_EQ(r.press(0x52), true);
  const std::vector<unsigned> pending = r.poster.pending();
  // Handled keys post their action and do not run it inside the event. F5 and Ctrl+R give one
  // message each and plain R none, so two are waiting.
  EXPECT_EQ(std::count(pending.begin(), pending.end(), msgWebAction), 2);

  // Nothing the live page starts is downloaded.
  test::fakeDownloadArgs download;
  r.sdk.view.DownloadStarting->Invoke(&r.sdk.view, &download);
  // The test starts from an untouched cancel flag, so true proves that the handler wrote it.
  EXPECT_EQ(download.cancel, true);
  EXPECT_TRUE(r.logged("WebView2 refused a download"));
}

TEST(WebUIOverChromium, AnOlderRuntimeStillShowsThePageAndSaysWhatItCouldNotTurnOff) {
  struct row {
    int webView, settings;
    std::vector<std::string> applied, lines;
  };
  const std::string keys = "WebView2 setting AreBrowserAcceleratorKeysEnabled not applied: the runtime is older than "
                           "ICoreWebView2Settings3";
  const std::string autofill =
      "WebView2 setting IsGeneralAutofillEnabled not applied: the runtime is older than ICoreWebView2Settings4";
  const std::string passwords =
      "WebView2 setting IsPasswordAutosaveEnabled not applied: the runtime is older than ICoreWebView2Settings4";
  const std::string downloads = "WebView2 downloads not refused: the runtime is older than ICoreWebView2_4";
  // The first runtime lacks all the later interfaces, so four lines are expected. The second has
  // the view interface for downloads and the third settings interface, so one more setter is
  // applied and only the two lines about ICoreWebView2Settings4 remain.
  const row rows[] = {
      {3, 2, {}, {keys, autofill, passwords, downloads}},
      {4, 3, {"put_AreBrowserAcceleratorKeysEnabled 0"}, {autofill, passwords}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.settings);
    edgeRig r;
    // Has to be set before start-up, since the host asks for the later interfaces on the way to
    // the page.
    r.sdk.script.webViewVersion = c.webView;
    r.sdk.script.settingsVersion = c.settings;
    r.toPage();
    EXPECT_EQ(r.web().webStage(), "page");
    EXPECT_EQ(r.sdk.log.count("NavigateToString"), 1);
    for (const char* setter :
         {"put_AreBrowserAcceleratorKeysEnabled", "put_IsGeneralAutofillEnabled", "put_IsPasswordAutosaveEnabled"}) {
      // Setters outside the row's list must have no call at all, so the count is 0 and not merely
      // a failed call.
      const bool wanted = std::find(c.applied.begin(), c.applied.end(), std::string(setter) + " 0") != c.applied.end();
      EXPECT_EQ(r.sdk.log.count(setter), wanted ? 1 : 0) << setter;
    }
    // Each line once, as the log's own line.
    const std::vector<std::string> log = r.log();
    for (const std::string& line : {keys, autofill, passwords, downloads}) {
      const bool wanted = std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
      // Counts matching lines where logged() only finds one, so a line written twice fails as
      // well. The copy and the comparison from the end work as they do there.
      const auto n = std::count_if(log.begin(), log.end(), [&](std::string l) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        return l.size() >= line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0;
      });
      EXPECT_EQ(n, wanted ? 1 : 0) << line;
    }
    // Interfaces that were refused leave nothing to release, and those obtained were released, so
    // the count is the same as with a current runtime.
    EXPECT_EQ(r.sdk.view.settings.refs, 1u);
  }
}

TEST(WebUIOverChromium, EachFailureEndsInItsStage) {
  struct row {
    const char* what;
    std::function<void(edgeRig&)> drive;
    const char* line;
  };
  // The rows follow the order of start-up: controller, settings, visibility, navigation, bridge.
  // Each drives a new rig until one step fails, and its line names the stage reached and then the
  // error.
  const std::vector<row> rows = {
      {"environment request refused",
       [](edgeRig& r) {
         r.chromium.createEnvironment = static_cast<HRESULT>(0x80070002);
         r.web().startWebUI();
       },
       "CSS startup failed at controller: CreateEnvironment: HRESULT 0x80070002"},
      {"environment failed",
       [](edgeRig& r) {
         r.web().startWebUI();
         r.environmentArrives(kFailed);
       },
       "CSS startup failed at controller: WebView environment: 80004005"},
      {"registration",
       [](edgeRig& r) {
         // Failures are scripted by method name. The handlers are registered when the controller
         // arrives, so this failure still belongs to the controller stage.
         r.sdk.script.failing["add_NewWindowRequested"] = kFailed;
         r.web().startWebUI();
         r.environmentArrives();
         r.controllerArrives();
       },
       "CSS startup failed at controller: register NewWindowRequested: HRESULT 0x80004005"},
      {"download guard",
       [](edgeRig& r) {
         r.sdk.script.failing["add_DownloadStarting"] = kFailed;
         r.web().startWebUI();
         r.environmentArrives();
         r.controllerArrives();
       },
       "CSS startup failed at controller: register DownloadStarting: HRESULT 0x80004005"},
      {"no settings",
       [](edgeRig& r) {
         // A call that succeeds but hands back no object has to fail on its own, as there is no
         // HRESULT to report.
         r.sdk.script.nullSettings = true;
         r.toPage();
       },
       "CSS startup failed at settings: GetSettings returned nil"},
      {"a setter",
       [](edgeRig& r) {
         r.sdk.script.failing["put_AreDefaultScriptDialogsEnabled"] = kFailed;
         r.toPage();
       },
       "CSS startup failed at settings: dialogs: WebView2 settings: HRESULT 0x80004005"},
      {"a later setter",
       [](edgeRig& r) {
         r.sdk.script.failing["put_IsPasswordAutosaveEnabled"] = kFailed;
         r.toPage();
       },
       "CSS startup failed at settings: password autosave: WebView2 settings: HRESULT 0x80004005"},
      {"visibility",
       [](edgeRig& r) {
         r.sdk.script.failing["put_IsVisible"] = kFailed;
         r.toPage();
       },
       "CSS startup failed at visibility: Controller.IsVisible: HRESULT 0x80004005"},
      {"submission",
       [](edgeRig& r) {
         r.sdk.script.failing["NavigateToString"] = kFailed;
         r.toPage();
       },
       "CSS startup failed at navigation: NavigateToString: HRESULT 0x80004005"},
      {"navigation",
       [](edgeRig& r) {
         r.toPage();
         // The navigation has to start before it can fail: the completion is matched against the
         // id stored here.
         r.navigate("data:text/html,x", 1);
         r.complete(1, false);
       },
       "CSS startup failed at navigation: navigation failed: WebErrorStatus 9"},
      {"no ready within the limit",
       [](edgeRig& r) {
         r.toPage();
         r.navigate("data:text/html,x", 1);
         r.complete(1);
         // Runs the script that asks the page for its ready. No answer is given, so the stage
         // stays at bridge when the time limit strikes.
         r.dispatch();
         // Calls the timeout directly, so the test does not wait out the 15 seconds named in the
         // text.
         r.web().timeoutWebUI();
       },
       "CSS startup failed at bridge: initialization timed out after 15s"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    edgeRig r;
    c.drive(r);
    EXPECT_TRUE(r.logged(c.line)) << ::testing::PrintToString(r.log());
    EXPECT_FALSE(r.ui().webStarting);
    // The failure is logged at once, but the host is closed and retired only when the posted
    // message is handled, so the checks below need this step.
    r.dispatch();
    EXPECT_EQ(r.web().retiredHosts(), 1u);
    EXPECT_TRUE(r.chromium.hosts[0]->chromium().closed);
    // Back to the fakes' own references, whichever step failed. In the rows that end before a
    // controller arrives the count was never higher.
    EXPECT_EQ(r.sdk.controller.refs, 1u);
    EXPECT_EQ(r.sdk.view.refs, 1u);
  }
}

TEST(WebUIOverChromium, ASupersededCompletionDoesNotAdvanceTheStage) {
  edgeRig r;
  r.toPage();
  EXPECT_TRUE(r.navigate("data:text/html,x", 5));
  // Navigation 5 is the stored one, so a completion for 4 is logged and dropped: the stage stays
  // at page and nothing is posted.
  r.complete(4);
  EXPECT_EQ(r.web().webStage(), "page");
  EXPECT_TRUE(r.logged("WebView2 ignored completion for superseded navigation 4"));
  EXPECT_TRUE(r.poster.pending().empty());
}

TEST(WebUIOverChromium, AControllerAfterTheTimeoutIsClosedAtOnce) {
  edgeRig r;
  r.web().startWebUI();
  r.environmentArrives();
  r.web().timeoutWebUI();  // stuck at "controller"
  EXPECT_TRUE(r.logged("CSS startup failed at controller: initialization timed out after 15s"));
  r.dispatch();  // disposed: closed and retired
  // The retired host still receives this call, which is why it has to be kept after disposal. It
  // closes the late controller and gives up its reference, leaving the fake's own.
  r.controllerArrives();
  EXPECT_EQ(r.sdk.log.count("Controller.Close"), 1);
  EXPECT_EQ(r.sdk.controller.refs, 1u);
  EXPECT_EQ(r.web().webFallback(), "CSS: controller · click pentru reîncercare");
  // The late arrival posts nothing, so it cannot set the failed start-up going again.
  EXPECT_TRUE(r.poster.pending().empty());
  // A retry makes a new host.
  EXPECT_TRUE(r.web().clickFallback(40, 126));
  // The click starts a second host beside the first one, which stays closed and is not used again.
  EXPECT_EQ(r.chromium.hosts.size(), 2u);
  EXPECT_TRUE(r.ui().webStarting);
}

}  // namespace
}  // namespace qv
