/*
 * Drives the start, failure, retry and shutdown of the embedded web interface against fakes, with
 * no browser and no message loop. A start creates a host, whose callbacks post window messages to
 * a queue; the rig hands these back to the lifecycle when a test dispatches them. Tests can
 * therefore look at the state between a callback and its handling, or let messages arrive late.
 * Progress and failures are read from the shared ui state, the note shown in place of the page,
 * the log and one ordered call log.
 */
#include "webui/lifecycle.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "ui/fake_window.h"
#include "panel/frame.h"
#include "panel/recording_canvas.h"
#include "ui/layout.h"
#include "base/window_messages.h"
#include "sync/sync_journal.h"
#include "webui/fake_web_host.h"

namespace qv {
namespace {

using test::callLog;
using test::fakeHost;
using test::fakeRuntime;

// Posting only queues the number. Nothing is handled inside the call that posted it, just as with
// a real window message, and a test can check what is pending before it runs.
struct countingPoster final : uiPoster {
  std::deque<unsigned> posted;
  void post(unsigned message) override { posted.push_back(message); }
};

// Stands in for the window side: it counts repaints and keeps the targets to open and the image
// keys, so nothing is opened or loaded.
struct recordingShell final : webUIShell {
  int repaints = 0;
  std::vector<std::string> opened, images;
  void overlayRepaint() override { ++repaints; }
  void shellOpen(const std::string& target) override { opened.push_back(target); }
  void queueOverlayImage(const std::string& key) override { images.push_back(key); }
};

// Takes the page's side of the lifecycle. Messages are only recorded here, so a "ready" text does
// not bring the interface live by itself; tests call goLive for that step.
struct recordingPage final : webPage {
  std::vector<std::string> messages;
  std::vector<unsigned> keys;
  int published = 0, forgotten = 0;
  std::string html() override { return "<!doctype html><p>page</p>"; }
  void message(const std::string& text) override { messages.push_back(text); }
  bool key(unsigned vk) override {
    keys.push_back(vk);
    // Only one key counts as handled, which lets a test see that the answer travels back through
    // the host's accelerator callback.
    return vk == 0x74;
  }
  void publish() override { ++published; }
  void forgetPublished() override { ++forgotten; }
};

constexpr const char* kDownload = "https://developer.microsoft.com/microsoft-edge/webview2/";

// The lifecycle with its fakes around it; tables make one per row.
struct lifecycleRig {
  // The lambda writes to log through this, and web keeps working with the fakes it is given, so
  // all of them must be constructed before web and outlive it.
  lifecycleRig() : runtime(calls), web(ui, win, poster, runtime, shell, page, {"C:\\data\\WebView2", kDownload, "PNG!"},
                                    [this](const std::string& line) { log.push_back(line); }) {
    ui.mainWindow = 0x1000;
    ui.surfaceVisible = true;
    ui.currentTab = overlayTab::profile;
  }

  // The window procedure's part for one message.
  void deliver(unsigned m) {
    if (m == msgLoadWeb) web.loadWebUI();
    if (m == msgDisposeWeb) web.disposeFailedWebUI();
    // Only this message is filtered by the state, as an attempt may have ended while it was
    // queued. Load and dispose are passed on unconditionally, so the lifecycle itself has to cope
    // with late ones.
    if (m == msgWebReady && ui.webStarting && !ui.shuttingDown) web.webReady();
  }
  // Handles every message posted so far, and those they post.
  void dispatch() {
    while (!poster.posted.empty()) dispatchOne();
  }
  // The message is removed before it is handled, because handling may post another. Failure tests
  // use this to process the load message alone and leave the dispose message it causes in the
  // queue.
  void dispatchOne() {
    const unsigned m = poster.posted.front();
    poster.posted.pop_front();
    deliver(m);
  }
  // Index 0 is the first attempt's host and 1 the one after a retry. Retired hosts stay readable
  // here, which the checks on closed depend on; an index with no host throws.
  fakeHost& host(std::size_t i = 0) { return *runtime.hosts.at(i); }
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  // Start, controller ready, settings and page submitted.
  void startToPage() {
    // Stops at the stage "page": the navigation has been submitted, but its completion is not
    // reported. Tests fire completed themselves when they need to go further.
    web.startWebUI();
    host().ready();
    dispatch();
  }
  // What a failed attempt leaves behind: both flags cleared, the timer stopped, and a note that
  // names the stage and offers a retry. The error's own text appears in the log and not in the
  // note.
  void expectFailedAt(const std::string& stage, const std::string& error) {
    EXPECT_FALSE(ui.webStarting);
    EXPECT_FALSE(ui.webActive);
    EXPECT_EQ(web.webFallback(), "CSS: " + stage + " · click pentru reîncercare");
    EXPECT_TRUE(logged("CSS startup failed at " + stage + ": " + error)) << ::testing::PrintToString(log);
    EXPECT_EQ(win.last("killTimer"), "killTimer 74");
  }

  // The order matters: calls precedes runtime, which refers to it, and web comes last. Destruction
  // runs in reverse, so web goes while its fakes still exist.
  uiState ui;
  test::fakeWindow win;
  countingPoster poster;
  recordingShell shell;
  recordingPage page;
  callLog calls;
  fakeRuntime runtime;
  std::vector<std::string> log;
  webUI web;
};

// Inheriting the rig gives each test one ready-made instance under plain names; the table tests
// create further rigs of their own.
class Lifecycle : public ::testing::Test, public lifecycleRig {};

// A missing runtime is not treated as a failed attempt. There is no host and no timer, and the
// note leads to the download page instead of a retry.
TEST_F(Lifecycle, NoRuntimeShowsTheNoteAndEveryClickOpensTheDownloadPage) {
  runtime.version = std::string();
  web.startWebUI();
  EXPECT_TRUE(web.webRuntimeMissing());
  EXPECT_EQ(web.webFallback(), "Interfață CSS: instalează Edge WebView2 ↗");
  EXPECT_EQ(log, std::vector<std::string>{"WebView2 runtime not installed"});
  EXPECT_EQ(shell.repaints, 1);
  EXPECT_FALSE(ui.webStarting);
  EXPECT_EQ(web.host(), nullptr);
  EXPECT_EQ(win.count("setTimer"), 0);

  // The runtime gets installed meanwhile: nothing changes until a restart.
  runtime.version = std::string("120.0.0.0");
  // Both points lie on the note's line. The version is not asked for again, so the second version
  // set above goes unnoticed and the count of installedVersion stays 1.
  EXPECT_TRUE(web.clickFallback(100, 126));
  EXPECT_TRUE(web.clickFallback(20, 119));
  EXPECT_EQ(shell.opened, (std::vector<std::string>{kDownload, kDownload}));
  EXPECT_EQ(calls.count("installedVersion"), 1);
  EXPECT_EQ(calls.count("newHost"), 0);
  EXPECT_EQ(web.webFallback(), kRuntimeMissingNote);
}

// An error while asking for the version differs from a missing runtime: it is reported as a
// failure at stage "runtime" and can be retried. The dispose message is posted even though no host
// was created.
TEST_F(Lifecycle, AVersionErrorFailsAtRuntime) {
  runtime.version = std::unexpected(error("WebView2 runtime: 80070005"));
  web.startWebUI();
  expectFailedAt("runtime", "WebView2 runtime: 80070005");
  EXPECT_FALSE(web.webRuntimeMissing());
  EXPECT_EQ(poster.posted, std::deque<unsigned>{msgDisposeWeb});
}

TEST_F(Lifecycle, TheWholeWayToLive) {
  web.startWebUI();
  EXPECT_TRUE(ui.webStarting);
  EXPECT_EQ(web.webStage(), "controller");
  EXPECT_TRUE(logged("WebView2 runtime 120.0.2210.91; initializing CSS interface"));
  // The 15000 milliseconds are the 15 s named in the timeout text. Going live, a failure and the
  // timeout itself all stop this timer by the same id, 74.
  EXPECT_EQ(win.last("setTimer"), "setTimer 74 15000");
  // 4096 is the decimal form of the main window handle 0x1000 that the rig sets, so the host is
  // embedded in the right parent.
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"installedVersion", "newHost", "embed 4096"}));
  EXPECT_EQ(host().options.dataPath, "C:\\data\\WebView2");
  EXPECT_EQ(host().options.globalPermission, permissionDeny);

  // Keys and messages go to the page's side; diagnostics to the log.
  EXPECT_TRUE(host().options.callbacks.acceleratorKey(0x74));
  EXPECT_FALSE(host().options.callbacks.acceleratorKey(0x41));
  host().options.callbacks.diagnostic("WebView2 event handlers registered");
  EXPECT_TRUE(logged("WebView2 event handlers registered"));

  // The callback only posts a message; settings and navigation wait until it is dispatched,
  // outside the browser's own callback.
  host().ready();
  EXPECT_TRUE(logged("WebView2 controller ready"));
  EXPECT_EQ(poster.posted, std::deque<unsigned>{msgLoadWeb});
  calls.clear();
  dispatch();
  // The numbers are the values of webSetting: the first two are switched on and the other nine
  // off. All settings, the background and the size are in place before the page is submitted, and
  // the settings object is released only after that.
  EXPECT_EQ(calls.calls, (std::vector<std::string>{
                             "settings", "set 0 on", "set 1 on", "set 2 off", "set 3 off", "set 4 off", "set 5 off",
                             "set 6 off", "set 7 off", "set 8 off", "set 9 off", "set 10 off",
                             "background 255 13 19 24", "resize", "visible true",
                             "navigate", "settings released"}));
  EXPECT_EQ(host().document, page.html());
  EXPECT_EQ(web.webStage(), "page");
  EXPECT_TRUE(logged("CSS HTML navigation submitted"));

  host().completed();
  EXPECT_EQ(web.webStage(), "bridge");
  EXPECT_TRUE(logged("CSS page loaded; waiting for ready message"));
  calls.clear();
  dispatch();
  // The completed navigation leads to this call through the queue. The && makes it harmless when
  // the page has not defined the function yet; such a page announces itself later with its own
  // message.
  EXPECT_EQ(calls.calls, std::vector<std::string>{"eval window.quarvelinReady&&window.quarvelinReady()"});

  host().message(R"({"action":"ready"})");
  EXPECT_EQ(page.messages, std::vector<std::string>{R"({"action":"ready"})"});
  calls.clear();
  const int repaints = shell.repaints;
  const int forgotten = page.forgotten;
  web.goLive();
  EXPECT_TRUE(ui.webActive);
  EXPECT_FALSE(ui.webStarting);
  EXPECT_EQ(win.last("killTimer"), "killTimer 74");
  EXPECT_TRUE(logged("CSS interface ready"));
  EXPECT_EQ(shell.images, std::vector<std::string>{"item/3074"});
  // Pending scripts are dropped before the logo is sent, so the order matters. UE5HIQ== is the
  // base64 form of the four bytes "PNG!" given to the rig as the logo.
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"clearPending",
                                                   R"(eval window.quarvelinLogo("data:image/png;base64,UE5HIQ=="))"}));
  // Forgetting what was published makes the next publish send the full state, since a fresh page
  // has received nothing yet.
  EXPECT_EQ(page.forgotten, forgotten + 1);
  EXPECT_EQ(shell.repaints, repaints + 1);
  EXPECT_EQ(web.webFallback(), "");

  // A second "ready" changes nothing.
  calls.clear();
  // Once the attempt is over goLive returns early, so the logo and the image are not requested
  // twice.
  web.goLive();
  EXPECT_TRUE(calls.calls.empty());
  EXPECT_EQ(shell.images.size(), 1u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "CSS interface ready"), 1);
}

// The page's ready message may overtake the navigation result. The attempt then ends at stage
// "page", and even a failed completion arriving afterwards must not take the live interface down.
TEST_F(Lifecycle, AReadyBeforeTheNavigationCompletedGoesLiveAtOnce) {
  startToPage();
  EXPECT_EQ(web.webStage(), "page");
  web.goLive();
  EXPECT_TRUE(ui.webActive);
  // The late completion finds the attempt over.
  host().completed(std::unexpected(error("navigation failed: WebErrorStatus 7")));
  EXPECT_TRUE(ui.webActive);
  EXPECT_EQ(web.webFallback(), "");
}

// Without a controller there is nothing to show the page in, so ready is ignored. The attempt
// stays open, which leaves its timer to end it.
TEST_F(Lifecycle, NoReadyWithoutAController) {
  runtime.script.controller = false;
  startToPage();
  web.goLive();
  EXPECT_FALSE(ui.webActive);
  EXPECT_TRUE(ui.webStarting);
}

// Each row breaks one step of the start and names the stage that must be reported. script prepares
// the fakes before the start, and drive brings the attempt to the broken step.
TEST_F(Lifecycle, TheStageOfEachFailure) {
  struct row {
    const char* what;
    std::function<void(test::fakeHostScript&)> script;
    std::function<void(lifecycleRig&)> drive;
    const char* stage;
    const char* error;
  };
  // In the first two rows embed itself fails, so drive has nothing to do. The others use
  // dispatchOne to handle only the load message, so the check that the host is still open runs
  // before the dispose message.
  const std::vector<row> rows = {
      {"embed reports", [](test::fakeHostScript& s) { s.embedReports = error("WebView2 loader: no loader"); }, [](lifecycleRig&) {},
       "controller", "WebView2 loader: no loader"},
      {"embed refuses silently", [](test::fakeHostScript& s) { s.embedAccepted = false; }, [](lifecycleRig&) {}, "controller", "Embed failed"},
      {"controller fails", [](test::fakeHostScript&) {}, [](lifecycleRig& t) { t.host().ready(error("WebView controller: 80004005")); },
       "controller", "WebView controller: 80004005"},
      {"settings object", [](test::fakeHostScript& s) { s.settingsError = error("GetSettings returned nil"); },
       [](lifecycleRig& t) { t.host().ready(); t.dispatchOne(); }, "settings", "GetSettings returned nil"},
      {"one setter", [](test::fakeHostScript& s) { s.settingErrors.emplace(webSetting::dialogs, error("WebView2 settings: HRESULT 0x80004001")); },
       [](lifecycleRig& t) { t.host().ready(); t.dispatchOne(); }, "settings",
       "dialogs: WebView2 settings: HRESULT 0x80004001"},
      {"visibility", [](test::fakeHostScript& s) { s.visibleError = error("Controller.IsVisible: HRESULT 0x80004005"); },
       [](lifecycleRig& t) { t.host().ready(); t.dispatchOne(); }, "visibility", "Controller.IsVisible: HRESULT 0x80004005"},
      {"submission", [](test::fakeHostScript& s) { s.navigateError = error("NavigateToString: HRESULT 0x80004005"); },
       [](lifecycleRig& t) { t.host().ready(); t.dispatchOne(); }, "navigation", "NavigateToString: HRESULT 0x80004005"},
      {"navigation result", [](test::fakeHostScript&) {},
       [](lifecycleRig& t) { t.host().ready(); t.dispatchOne(); t.host().completed(std::unexpected(error("navigation failed: WebErrorStatus 9"))); },
       "navigation", "navigation failed: WebErrorStatus 9"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    lifecycleRig t;
    // Has to come before startWebUI, because the runtime copies the script into a host when it
    // creates it.
    r.script(t.runtime.script);
    t.web.startWebUI();
    r.drive(t);
    t.expectFailedAt(r.stage, r.error);
    // Exactly one log line, even when a step reports its failure twice. In "embed reports" the
    // callback carries the error and embed also returns false; the first must win, and "Embed
    // failed" must not follow.
    EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "CSS startup failed at " + std::string(r.stage) + ": " + r.error), 1);
    // The host is closed and retired once the posted message is handled.
    EXPECT_FALSE(t.host().closed);
    t.dispatch();
    // Closing waits for the message because the failure may have been raised inside one of the
    // host's own callbacks. Afterwards host() is null, which allows a new start, and the old host
    // is counted as retired.
    EXPECT_TRUE(t.host().closed);
    EXPECT_EQ(t.web.host(), nullptr);
    EXPECT_EQ(t.web.retiredHosts(), 1u);
  }
}

// A loaded page is not enough: without its ready message the attempt is still open at "bridge"
// when the timer fires. The stage in the note therefore tells a silent page from one that never
// finished loading, which fails at "page".
TEST_F(Lifecycle, APageThatNeverSaysReadyTimesOutAtBridge) {
  startToPage();
  host().completed();
  dispatch();
  web.timeoutWebUI();
  expectFailedAt("bridge", "initialization timed out after 15s");
  EXPECT_EQ(web.webFallback(), "CSS: bridge · click pentru reîncercare");
  // A "ready" after the failure changes nothing.
  web.goLive();
  EXPECT_FALSE(ui.webActive);
  dispatch();
  EXPECT_TRUE(host().closed);
}

// A timer message may already be on its way when the interface goes live. The handler still stops
// the timer but must not report a failure for an attempt that has succeeded.
TEST_F(Lifecycle, ATimerAfterTheAttemptEndedOnlyStopsItself) {
  startToPage();
  web.goLive();
  win.clear();
  web.timeoutWebUI();
  EXPECT_EQ(win.calls, std::vector<std::string>{"killTimer 74"});
  EXPECT_TRUE(ui.webActive);
  EXPECT_FALSE(logged("CSS startup failed at page: initialization timed out after 15s"));
}

// Starting an attempt clears the note, so a second click has nothing to hit. webStarting guards
// the direct call in the same way, leaving two hosts in all: the failed one and its successor.
TEST_F(Lifecycle, TwoQuickRetriesStartOneAttempt) {
  startToPage();
  web.timeoutWebUI();  // failed at "page"
  dispatch();
  ASSERT_EQ(web.retiredHosts(), 1u);
  EXPECT_TRUE(web.clickFallback(150, 126));
  // The second finds no note while the attempt runs, and a retry finds
  // webStarting set.
  EXPECT_FALSE(web.clickFallback(150, 126));
  web.retryWebUI();
  EXPECT_EQ(calls.count("newHost"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "CSS startup retry requested"), 1);
  EXPECT_TRUE(ui.webStarting);
  EXPECT_EQ(web.webFallback(), "");
}

// startWebUI refuses to run while a host exists, so the retry cannot wait for the queued message
// and disposes the old host itself. That leaves a stale dispose message behind, which must not
// close the new host.
TEST_F(Lifecycle, ARetryWhileTheOldHostAwaitsDisposalDisposesItFirst) {
  startToPage();
  web.failWebUI("script", error("embedded JavaScript failed at line 3, column 9"));
  ASSERT_EQ(poster.posted, std::deque<unsigned>{msgDisposeWeb});  // not handled yet
  fakeHost& old = host();
  web.retryWebUI();
  EXPECT_TRUE(old.closed);
  EXPECT_EQ(web.retiredHosts(), 1u);
  ASSERT_EQ(runtime.hosts.size(), 2u);
  EXPECT_EQ(web.host(), runtime.hosts[1]);
  // The late dispose message finds a new attempt under way and leaves it alone.
  dispatch();
  EXPECT_FALSE(host(1).closed);
  EXPECT_EQ(web.host(), runtime.hosts[1]);
  EXPECT_EQ(web.retiredHosts(), 1u);
  // The old host's callbacks were cleared by its Close.
  old.ready(error("late"));
  old.completed();
  EXPECT_TRUE(ui.webStarting);
}

// After shutdown a failure, a timeout, a retry and a start must all pass without a trace: no note,
// no message to a window that is going away, no log line and no second host.
TEST_F(Lifecycle, AFailureAfterShutdownLeavesNoNote) {
  web.startWebUI();
  ui.shuttingDown = true;
  ui.webActive = false;
  web.shutdown();
  EXPECT_TRUE(host().closed);
  const std::size_t lines = log.size();
  web.failWebUI("controller", error("late"));
  web.timeoutWebUI();
  EXPECT_EQ(web.webFallback(), "");
  EXPECT_TRUE(poster.posted.empty());
  EXPECT_EQ(log.size(), lines);
  web.retryWebUI();
  web.startWebUI();
  EXPECT_EQ(calls.count("newHost"), 1);
}

// The flag alone is enough, before shutdown() is called. Neither a failed nor a successful
// controller may post work at that point.
TEST_F(Lifecycle, ReadyDuringShutdownIsIgnored) {
  web.startWebUI();
  ui.shuttingDown = true;
  host().ready(error("late failure"));
  host().ready();
  EXPECT_TRUE(poster.posted.empty());
  EXPECT_EQ(web.webFallback(), "");
}

// Syncing does nothing until the interface is live. After that the view is resized and follows
// surfaceVisible, but the state is published only when the window is visible, so a hidden page
// gets no updates until it is shown again.
TEST_F(Lifecycle, SyncFollowsTheWindow) {
  startToPage();
  win.clear();
  calls.clear();
  web.syncWebUI();  // not live yet: nothing
  EXPECT_TRUE(calls.calls.empty());
  web.goLive();
  calls.clear();
  page.published = 0;
  ui.surfaceVisible = false;
  web.syncWebUI();
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"resize", "visible false"}));
  EXPECT_EQ(page.published, 0);
  calls.clear();
  ui.surfaceVisible = true;
  web.syncWebUI();
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"resize", "visible true"}));
  EXPECT_EQ(page.published, 1);
}

// Loading goes on in a hidden window, so the page is ready when it is shown. Only the call that
// makes the view visible is left out.
TEST_F(Lifecycle, LoadingWhileHiddenLeavesTheViewInvisible) {
  ui.surfaceVisible = false;
  startToPage();
  EXPECT_EQ(calls.count("visible"), 0);
  EXPECT_EQ(calls.count("navigate"), 1);
}

TEST_F(Lifecycle, TheNoteIsDrawnOnlyOnProfilNotOverTheJournal) {
  runtime.version = std::string();
  web.startWebUI();
  recordingCanvas c;
  const auto draw = [&] {
    painter p(c, ui.uiScale);
    web.drawWebFallback(p);
  };
  draw();
  // Its own line between the pairing controls and the footer's separator.
  EXPECT_EQ(c.lines(), (std::vector<std::string>{
                           "text \"Interfață CSS: instalează Edge WebView2 ↗\" (12, 119, 296, 15) left #D3B77D small"}));
  c.clear();
  ui.uiScale = 144;
  draw();
  ASSERT_EQ(c.lines().size(), 1u);
  // The edges are scaled, not the width: left 12 * 1.5 = 18, right (12 + 296) * 1.5 = 462, bottom
  // (119 + 15) * 1.5 = 201. The top, 178.5, is cut to 178.
  EXPECT_EQ(c.ops().at(0).Area, (rect{18, 178, 462, 201}));
  for (overlayTab tab : {overlayTab::live, overlayTab::championship, overlayTab::last10, overlayTab::overall,
                         overlayTab::player}) {
    c.clear();
    ui.currentTab = tab;
    draw();
    EXPECT_TRUE(c.ops().empty()) << tabNumber(tab);
  }
  ui.currentTab = overlayTab::profile;
  ui.collapsed = true;
  c.clear();
  draw();
  EXPECT_TRUE(c.ops().empty());
  // The sync journal's view covers Profil, the note's line with it; the
  // pairing field puts Profil back, and the note with it.
  ui.collapsed = false;
  ui.showPair = false;
  ui.journalOpen = true;
  c.clear();
  draw();
  EXPECT_TRUE(c.ops().empty());
  // journalOpen is still true here; the open pairing field takes precedence over it.
  ui.showPair = true;
  draw();
  EXPECT_NE(c.findText(kRuntimeMissingNote), nullptr);
}

// The whole Profil picture with the note: the note's text shares its box
// with nothing the panel draws, nor with the pairing controls' windows, and
// the footer's "Sync" and its text are still drawn where they are clicked.
// Over the sync journal's view the note is not drawn: its fifth row shows.
TEST_F(Lifecycle, TheNoteOnTheProfilPictureCoversNothing) {
  runtime.version = std::string();
  web.startWebUI();
  auto journal = std::make_shared<journalView>();
  for (int i = 0; i < kRowsPerPage; ++i) {
    journalEntry e;
    e.GameID = std::to_string(7000 + i);
    e.Outcome = kOutcomeWaiting;
    // Only the last row gets a different name, so that findText can pick out the fifth row, the
    // one that shares its place with the note.
    e.Champion = i + 1 == kRowsPerPage ? "Thresh" : "Ahri";
    journal->Newest.push_back(e);
  }
  for (const int scale : {96, 144}) {
    {
      ui.uiScale = scale;
      ui.showPair = false;
      ui.journalOpen = true;
      panelScene scene;
      scene.edit().Sync.Dashboard.Connected = true;
      scene.edit().Sync.Dashboard.Owner = "Ana";
      scene.edit().Sync.Journal = journal;
      scene.WebFallback = [&](painter& p) { web.drawWebFallback(p); };
      recordingCanvas c;
      painter p(c, scale);
      drawOverlay(p, ui, scene);
      EXPECT_EQ(c.findText(kRuntimeMissingNote), nullptr) << scale;
      const drawOp* fifth = c.findText("Thresh");
      ASSERT_NE(fifth, nullptr) << scale;
      // Shows that the overlap is real: if the note were drawn as well, it would land on this
      // row's text.
      EXPECT_TRUE(intersects(fifth->Area, scaledRect(kWebNoteText, scale))) << scale;  // where the note was
      // ui belongs to the fixture and outlives the block, so the journal has to be closed again
      // before the Profil pictures below are drawn.
      ui.journalOpen = false;
    }
    for (const bool paired : {false, true}) {
      ui.uiScale = scale;
      ui.showPair = !paired;
      panelScene scene;
      scene.edit().Sync.Dashboard.Connected = paired;
      scene.edit().Sync.Dashboard.Owner = paired ? "Ana" : "";
      scene.edit().Sync.Dashboard.PlayerKey = paired ? "Ana" : "";
      scene.edit().Sync.Dashboard.Discord = "ana";
      scene.edit().Sync.StatusText = "Neconectat";
      boardPlayer me;
      me.Name = "Ana";
      scene.edit().Content.Key = "profile";
      scene.edit().Content.Players = {me};
      scene.WebFallback = [&](painter& p) { web.drawWebFallback(p); };
      recordingCanvas c;
      painter p(c, scale);
      drawOverlay(p, ui, scene);
      const std::string at = std::to_string(scale) + (paired ? " paired" : " pairing");

      const drawOp* note = c.findText(kRuntimeMissingNote);
      ASSERT_NE(note, nullptr) << at;
      EXPECT_EQ(note->Area, scaledRect(kWebNoteText, scale)) << at;
      // Only text is compared, as backgrounds and lines may well lie under the note. The note
      // itself is skipped, since it would intersect its own box.
      for (const drawOp& op : c.ops()) {
        if (&op == note || op.Kind != drawOp::kind::text) continue;
        EXPECT_FALSE(intersects(op.Area, note->Area)) << at << ": the note covers \"" << op.Text << "\"";
      }
      // The code field and the pair button are windows of their own and leave nothing on the
      // canvas, so their boxes are checked directly. They are present only while pairing.
      if (!paired) {
        EXPECT_FALSE(intersects(scaledRect(kCodeEditBox, scale), note->Area)) << at;
        EXPECT_FALSE(intersects(scaledRect(kPairButtonBox, scale), note->Area)) << at;
      }
      const drawOp* sync = c.findText("Sync");
      ASSERT_NE(sync, nullptr) << at;
      EXPECT_TRUE(scaledRect(kSyncAction, scale).contains({sync->Area.Left, sync->Area.Top})) << at;
      ASSERT_NE(c.findText(paired ? "Schimbă contul" : "Neconectat"), nullptr) << at;
      if (paired) {
        EXPECT_NE(c.findText("Last 10   0.00     ·     Overall   0.00"), nullptr) << at;
      }
    }
  }
}

TEST_F(Lifecycle, WhereAClickReachesTheNote) {
  startToPage();
  web.timeoutWebUI();
  dispatch();
  struct row {
    overlayTab tab;
    bool collapsed;
    int x;
    int y;
    bool taken;
    bool journal = false;  // the sync journal's view opened on Profil
  };
  // Expanded, the note's line from (8, 119) to (312, 134): the pairing
  // controls above it and the footer's actions below keep their clicks.
  // Over the journal's view the line is its fifth row's, and the collapsed
  // strip's status line is the note's with the journal open or not.
  for (const row& r : {row{overlayTab::profile, false, 50, 118, false}, row{overlayTab::profile, false, 50, 119, true},
                       row{overlayTab::profile, false, 50, 133, true}, row{overlayTab::profile, false, 50, 134, false},
                       row{overlayTab::profile, false, 50, 150, false}, row{overlayTab::profile, false, 7, 126, false},
                       row{overlayTab::profile, false, 8, 126, true}, row{overlayTab::profile, false, 311, 126, true},
                       row{overlayTab::profile, false, 312, 126, false}, row{overlayTab::overall, false, 50, 126, false},
                       row{overlayTab::overall, false, 50, 140, false}, row{overlayTab::profile, true, 50, 34, false},
                       row{overlayTab::profile, true, 50, 35, true},
                       row{overlayTab::profile, false, 50, 119, false, true},
                       row{overlayTab::profile, false, 280, 126, false, true},
                       row{overlayTab::profile, true, 50, 35, true, true}}) {
    // A taken click starts a new attempt and removes the note, so each row needs a rig that has
    // failed afresh.
    lifecycleRig t;
    t.startToPage();
    t.web.timeoutWebUI();
    t.dispatch();
    t.ui.currentTab = r.tab;
    t.ui.collapsed = r.collapsed;
    // An open pairing field would put Profil back in front of the journal, and the journal rows
    // would then test nothing.
    t.ui.showPair = false;
    t.ui.journalOpen = r.journal;
    // The right and bottom edges are exclusive: x = 311 and y = 133 hit, while 312 and 134 miss.
    // On the collapsed strip the hits begin at y = 35.
    EXPECT_EQ(t.web.clickFallback(r.x, r.y), r.taken)
        << tabNumber(r.tab) << " " << r.collapsed << " " << r.journal << " " << r.x << "," << r.y;
    // A taken click must really retry, which shows as a second host; a missed one must leave the
    // failed attempt as it is.
    EXPECT_EQ(t.runtime.hosts.size(), r.taken ? 2u : 1u);
  }
  // No note, no click.
  lifecycleRig t;
  t.ui.currentTab = overlayTab::profile;
  EXPECT_FALSE(t.web.clickFallback(50, 126));
}

// An existing host blocks a plain start, whether its attempt is running or has failed and awaits
// disposal. Unlike retryWebUI, startWebUI does not dispose the old host first.
TEST_F(Lifecycle, AStartWhileAHostExistsDoesNothing) {
  web.startWebUI();
  web.startWebUI();
  EXPECT_EQ(calls.count("installedVersion"), 1);
  web.failWebUI("controller", error("x"));
  web.startWebUI();  // the failed host is not disposed yet
  EXPECT_EQ(calls.count("newHost"), 1);
}

}  // namespace
}  // namespace qv
