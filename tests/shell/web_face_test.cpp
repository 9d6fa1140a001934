// The web interface behind the window's messages: the start message, the
// timer, the posted lifecycle messages, the click on the note (taken before
// the panel, but not over the sync journal's view) and the host closed when the window goes; and the page behind
// the host: its document, its messages and keys through the action queue,
// its logo and its state through the live host.
#include "webui/web_face.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/log.h"
#include "base/window_messages.h"
#include "panel/recording_canvas.h"
#include "support/ui_rig.h"
#include "support/web_state_script.h"
#include "sync/sync_journal.h"
#include "ui/layout.h"
#include "webui/fake_web_host.h"

namespace qv {
namespace {

using test::fakeWindow;
using test::packPoint;

constexpr const char* kDocument = test::kRigDocument;
constexpr const char* kReady = R"({"action":"ready"})";

class WebFaceTest : public testing::Test, public test::uiRig {
 public:
  WebFaceTest() {
    resetStartupLog();
    EXPECT_TRUE(startupLog().attachPath(dir.file("startup.log")));
    ui().mainWindow = fakeWindow::kMain;
    ui().surfaceVisible = true;
    ui().currentTab = overlayTab::profile;
  }
  ~WebFaceTest() override { resetStartupLog(); }

  test::fakeHost& toLive() {
    test::fakeHost& host = uiRig::toLive();
    EXPECT_TRUE(app.ui().webActive);
    return host;
  }
  std::string logText() const { return readFile(dir.file("startup.log")).value_or(""); }
};

TEST_F(WebFaceTest, WithoutARuntimeAClickOnTheNoteOpensTheDownloadPage) {
  runtime.version = std::string();
  send(msgStartWeb);
  EXPECT_EQ(web().lifecycle().webFallback(), kRuntimeMissingNote);
  send(wmLButtonUp, 0, packPoint(60, 126));
  send(wmLButtonUp, 0, packPoint(60, 146));  // below the note: the footer's
  send(wmLButtonUp, 0, packPoint(60, 110));  // above it: the pairing field's
  EXPECT_EQ(shell.count("shellOpen"), 1);
  EXPECT_EQ(shell.last("shellOpen"), "shellOpen https://download.example/webview2/");
  EXPECT_EQ(hostCalls.count("installedVersion"), 1);
}

// The note has its own line: the Profil footer's actions below it stay
// within reach whichever note shows, and the note keeps its own clicks.
void footerActionsBesideTheNote(WebFaceTest& t, bool runtimeMissing) {
  ASSERT_FALSE(t.web().lifecycle().webFallback().empty());
  const std::size_t hosts = t.runtime.hosts.size();
  t.app.ui().showPair = false;

  // "Sync", right of 250.
  t.send(wmLButtonUp, 0, packPoint(280, 146));
  EXPECT_EQ(t.sync.commandQueue.tryReceive(), "sync");
  // "Schimbă contul", left of it.
  t.send(wmLButtonUp, 0, packPoint(60, 146));
  EXPECT_TRUE(t.app.ui().showPair);
  EXPECT_EQ(t.shell.last("setFocus"), "setFocus 100");
  // Neither reached the note.
  EXPECT_EQ(t.shell.count("shellOpen"), 0);
  EXPECT_EQ(t.runtime.hosts.size(), hosts);
  EXPECT_FALSE(t.app.ui().webStarting);

  // Paired, Profil's journal line opens the sync journal's view, which
  // covers Profil: the note is not drawn over it, and a click where its line
  // was picks the fifth row's game.
  syncJournal journal;
  for (int i = 0; i < kRowsPerPage; ++i) {
    journalEntry e;
    e.GameID = std::to_string(7000 + i);
    e.Outcome = kOutcomeUploaded;
    e.Champion = i + 1 == kRowsPerPage ? "Thresh" : "Ahri";
    journal.Games.push_back(e);
  }
  t.sync.ui.setJournal(journal);
  t.connect("ana.discord");
  t.send(msgDashboard);
  recordingCanvas dc;
  t.app.paint(dc);  // the window repaints before the user can point at the line
  t.send(wmLButtonUp, 0, packPoint(40, 110));
  ASSERT_TRUE(t.app.ui().journalOpen);
  dc.clear();
  t.app.paint(dc);
  EXPECT_NE(dc.findText("Thresh"), nullptr);
  EXPECT_EQ(dc.findText(t.web().lifecycle().webFallback()), nullptr);
  t.send(wmLButtonUp, 0, packPoint(200, 126));
  EXPECT_EQ(t.panel().view().JournalSelected, "7004");
  EXPECT_EQ(t.shell.count("shellOpen"), 0);
  EXPECT_EQ(t.runtime.hosts.size(), hosts);
  EXPECT_FALSE(t.app.ui().webStarting);
  // Back on Profil the line is the note's again.
  t.send(wmLButtonUp, 0, packPoint(300, 40));  // "Profil"
  ASSERT_FALSE(t.app.ui().journalOpen);
  dc.clear();
  t.app.paint(dc);
  EXPECT_NE(dc.findText(t.web().lifecycle().webFallback()), nullptr);

  t.send(wmLButtonUp, 0, packPoint(200, 126));
  if (runtimeMissing) {
    EXPECT_EQ(t.shell.count("shellOpen"), 1);
  } else {
    EXPECT_EQ(t.runtime.hosts.size(), hosts + 1);
    EXPECT_TRUE(t.app.ui().webStarting);
  }
}

TEST_F(WebFaceTest, WithoutARuntimeTheProfilFooterStillSyncsAndChangesTheAccount) {
  runtime.version = std::string();
  send(msgStartWeb);
  footerActionsBesideTheNote(*this, true);
}

TEST_F(WebFaceTest, AfterAFailedStartTheProfilFooterStillSyncsAndChangesTheAccount) {
  send(msgStartWeb);
  send(wmTimer, webStartTimer);
  dispatch();  // msgDisposeWeb
  footerActionsBesideTheNote(*this, false);
}

TEST_F(WebFaceTest, TheWindowsMessagesDriveTheLifecycle) {
  send(msgStartWeb);
  ASSERT_EQ(runtime.hosts.size(), 1u);
  test::fakeHost& host = *runtime.hosts[0];
  EXPECT_EQ(host.options.dataPath, dir.file("WebView2"));
  EXPECT_EQ(win.last("setTimer"), "setTimer 74 15000");
  host.ready();
  dispatch();  // msgLoadWeb
  EXPECT_EQ(hostCalls.count("navigate"), 1);
  EXPECT_EQ(host.document, kDocument);  // the page as the program carries it
  host.completed();
  dispatch();  // msgWebReady
  EXPECT_EQ(hostCalls.last("eval"), "eval window.quarvelinReady&&window.quarvelinReady()");
  // The page's "ready" goes through msgWebAction.
  host.message(kReady);
  dispatch();
  EXPECT_TRUE(app.ui().webActive);
  EXPECT_FALSE(app.offerToDialog(0x100));  // keys go to the web view
  EXPECT_EQ(tasks().assets().imageQueue().size(), 1u);

  // Closing the window closes the host.
  send(wmDestroy);
  EXPECT_TRUE(host.closed);
  EXPECT_FALSE(app.ui().webActive);
}

TEST_F(WebFaceTest, TheTimerEndsAStuckAttemptAndTheNoteRetries) {
  send(msgStartWeb);
  send(wmTimer, webStartTimer);
  EXPECT_EQ(web().lifecycle().webFallback(), "CSS: controller · click pentru reîncercare");
  dispatch();  // msgDisposeWeb
  EXPECT_TRUE(runtime.hosts[0]->closed);
  send(wmLButtonUp, 0, packPoint(60, 126));
  EXPECT_EQ(runtime.hosts.size(), 2u);
  EXPECT_TRUE(app.ui().webStarting);
}

TEST_F(WebFaceTest, TheLivePageGetsTheLogoThenTheWholeStateOnce) {
  toLive();
  const std::vector<std::string> sent = scripts();
  ASSERT_EQ(sent.size(), 3u) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent[0], kReadyScript);
  EXPECT_EQ(sent[1], R"(window.quarvelinLogo("data:image/png;base64,UE5H"))");
  // The first state, whole, as the publisher wrote it.
  const std::string& state = web().publisher().lastWebState();
  EXPECT_EQ(sent[2], webUpdateScript(state));
  EXPECT_NE(state.find(R"("tab":4)"), std::string::npos);
  EXPECT_NE(state.find(R"("connected":false)"), std::string::npos);

  // A second "ready", or a repaint with nothing new, sends nothing.
  runtime.hosts[0]->message(kReady);
  dispatch();
  app.modes().overlayRepaint();
  EXPECT_EQ(scripts().size(), 3u);

  // An action changes the state; the page gets the new one.
  runtime.hosts[0]->message(R"({"action":"tab","value":"2"})");
  dispatch();
  EXPECT_EQ(app.ui().currentTab, overlayTab::last10);
  ASSERT_EQ(scripts().size(), 4u);
  EXPECT_NE(test::stateInScript(scripts().back()).find(R"("tab":2)"), std::string::npos);

  // Forgotten, the same state goes out whole again (what a new page needs).
  web().publisher().forgetLastState();
  EXPECT_EQ(web().publisher().lastWebState(), "");
  web().publish();
  ASSERT_EQ(scripts().size(), 5u);
  EXPECT_EQ(scripts()[4], scripts()[3]);
}

TEST_F(WebFaceTest, OnlyActionsReachTheQueue) {
  test::fakeHost& host = toReadyHook();
  std::string over = R"({"action":"ready","pad":")";
  over += std::string(4097 - over.size() - 2, 'x') + "\"}";
  ASSERT_EQ(over.size(), 4097u);
  for (const std::string& text : {std::string("ready"), std::string(R"(["ready"])"), std::string(R"({"action":1})"),
                                  std::string(R"({"action":"ready")"), over}) {
    SCOPED_TRACE(text.substr(0, 40));
    host.message(text);
    EXPECT_TRUE(poster.pending().empty());
  }
  EXPECT_EQ(logText().find(kReadyReceivedLine), std::string::npos);

  // Key names in any case, other keys ignored; a 4,096-byte message still counts.
  std::string limit = R"({"ACTION":"ready","extra":")";
  limit += std::string(4096 - limit.size() - 2, 'x') + "\"}";
  ASSERT_EQ(limit.size(), 4096u);
  host.message(limit);
  EXPECT_EQ(poster.pending(), std::vector<unsigned>{msgWebAction});
  EXPECT_NE(logText().find(kReadyReceivedLine), std::string::npos);  // logged while starting
  dispatch();
  EXPECT_TRUE(app.ui().webActive);
  EXPECT_NE(logText().find("CSS interface ready"), std::string::npos);
}

TEST_F(WebFaceTest, RefreshKeysUseTheCtrlStateOfTheMoment) {
  test::fakeHost& host = toLive();
  struct row {
    unsigned key;
    bool ctrl;
    bool handled;
  };
  const row rows[] = {{0x74, false, true}, {0x74, true, true}, {0x52, true, true},
                      {0x52, false, false}, {0x41, true, false}, {0x1B, false, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "key 0x" << std::hex << r.key << " ctrl " << r.ctrl);
    ctrl = r.ctrl;
    EXPECT_EQ(host.options.callbacks.acceleratorKey(r.key), r.handled);
    // A handled key is a "refresh" for the UI thread, woken once.
    EXPECT_EQ(poster.pending().size(), r.handled ? 1u : 0u);
    const auto queued = web().actions().next();
    EXPECT_EQ(queued.has_value(), r.handled);
    if (queued) {
      EXPECT_EQ(*queued, (webAction{"refresh", ""}));
    }
    while (poster.take()) {
    }
  }
  // Carried out, it is a user refresh of the current tab.
  EXPECT_FALSE(tasks().feed().currentRequest().Force);
  ctrl = true;
  host.options.callbacks.acceleratorKey(0x52);
  dispatch();
  EXPECT_TRUE(tasks().feed().currentRequest().Force);
}

TEST_F(WebFaceTest, AScriptErrorWhileStartingEndsTheAttemptAtScript) {
  test::fakeHost& host = toReadyHook();
  host.message(R"({"action":"uiError","value":{"line":3,"column":7}})");
  dispatch();  // the action, then msgDisposeWeb
  EXPECT_FALSE(app.ui().webStarting);
  EXPECT_FALSE(app.ui().webActive);
  EXPECT_EQ(web().lifecycle().webFallback(), "CSS: script · click pentru reîncercare");
  EXPECT_NE(logText().find("CSS startup failed at script: embedded JavaScript failed at line 3, column 7"),
            std::string::npos);
  EXPECT_TRUE(host.closed);
  EXPECT_EQ(web().lifecycle().retiredHosts(), 1u);
}

TEST_F(WebFaceTest, NoReadyCountsWithoutAController) {
  runtime.script.controller = false;
  toReadyHook().message(kReady);
  dispatch();
  EXPECT_FALSE(app.ui().webActive);
  EXPECT_TRUE(app.ui().webStarting);
  EXPECT_EQ(scripts(), std::vector<std::string>{kReadyScript});
}

TEST_F(WebFaceTest, APageClickBuildsAndSendsOneStateAndRepaintsWithNothingNewBuildNone) {
  test::fakeHost& host = toLive();
  const webPublisher& published = web().publisher();
  app.ui().trayReady = true;
  for (const char* click : {R"({"action":"tab","value":"3"})", R"({"action":"tab","value":"2"})",
                            R"({"action":"collapse"})", R"({"action":"collapse"})", R"({"action":"overlay","value":true})",
                            R"({"action":"opacity","value":"60"})", R"({"action":"overlay","value":false})",
                            R"({"action":"cancelPair"})", R"({"action":"changeAccount"})"}) {
    SCOPED_TRACE(click);
    const auto built = published.statesBuilt();
    const auto sent = published.statesSent();
    const int scriptsBefore = hostCalls.count("eval");
    host.message(click);
    dispatch();
    EXPECT_EQ(published.statesBuilt() - built, 1u);
    EXPECT_EQ(published.statesSent() - sent, 1u);
    EXPECT_EQ(hostCalls.count("eval") - scriptsBefore, 1);
  }
  // Repaints, the refresh feedback's ticks and a hover find nothing new to build.
  const auto built = published.statesBuilt();
  app.surfacesChanged();
  app.modes().overlayRepaint();
  send(wmTimer, headerFeedbackTimer);
  send(wmMouseMove, 0, packPoint(200, 10));
  EXPECT_EQ(published.statesBuilt(), built);
  // A new status line is news.
  sync.ui.setStatus("Sincronizat");
  dispatch();
  EXPECT_EQ(published.statesBuilt(), built + 1);
}

TEST_F(WebFaceTest, HiddenTheLivePageIsInvisibleAndGetsNothing) {
  app.ui().trayReady = true;  // without a tray icon the window is never hidden
  test::fakeHost& host = toLive();
  hostCalls.clear();
  host.message(R"({"action":"hide"})");
  dispatch();
  EXPECT_FALSE(app.ui().surfaceVisible);
  EXPECT_EQ(hostCalls.last("visible"), "visible false");
  // A change while hidden is not sent; showing the window sends it.
  app.ui().currentTab = overlayTab::overall;
  web().publish();
  EXPECT_EQ(hostCalls.count("eval"), 0);
  app.modes().showSurface(true);
  EXPECT_EQ(hostCalls.last("visible"), "visible true");
  ASSERT_EQ(hostCalls.count("eval"), 1);
  EXPECT_NE(test::stateInScript(hostCalls.last("eval").substr(5)).find(R"("tab":3)"), std::string::npos);
}

}  // namespace
}  // namespace qv
