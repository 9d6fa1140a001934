// The drawn panel behind the controller: each paint reads the feed, the
// dashboard and Random through their copies; the logo arrives on its
// message; the header buttons and the tab strip take clicks; and, with the
// site simulator, "Last 10" and "Campionat" are drawn from the site's data.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "base/temp_folder.h"
#include "overlay/fake_window.h"
#include "overlay/loader_env.h"
#include "panel/recording_canvas.h"
#include "panel/test_png.h"
#include "shell/app_controller.h"
#include "shell/fake_shell.h"
#include "shell/messages.h"
#include "shell/panel_parts.h"
#include "support/sim_env.h"
#include "support/site_env.h"
#include "sync/state.h"


namespace qv {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::Not;
using test::FakeWindow;

// One transparent white pixel.
std::string tinyPng() { return test::encodePng(1, 1, {{255, 255, 255, 0}}); }

// The real panelParts and appController run here over a fake window, a fake shell and a canvas
// that records, so a test drives them through window messages and reads the calls and drawn
// entries back as text.
class PanelPartsTest : public testing::Test {
 protected:
  // parts is built before app because app takes it by reference, so the link back to app can be
  // made only here, once both exist.
  PanelPartsTest() {
    parts.attach(app);
    app.ui().mainWindow = FakeWindow::kMain;
    app.ui().surfaceVisible = true;
    app.ui().trayReady = true;
  }
  void connect(const std::string& owner) {
    state s;
    s.Owner = owner;
    sync.ui.updateDashboard(true, s);
  }
  recordingCanvas paint() {
    recordingCanvas dc;
    parts.paint(dc);
    return dc;
  }
  // A left-button press and release, as the window procedure passes them (device pixels).
  void click(int x, int y) {
    app.handleMessage(wmLButtonDown, 0, packPoint(x, y));
    app.handleMessage(wmLButtonUp, 0, packPoint(x, y));
  }
  static std::intptr_t packPoint(int x, int y) {
    // y takes the high half and x the low one, so (140, 40) packs to 40 * 65536 + 140 = 2621580.
    // The casts to 16 bits keep a negative x from spreading its sign bits over y.
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                      static_cast<std::uint16_t>(x));
  }

  // The order of these members matters: they are built top down and destroyed bottom up, and parts
  // refers to members above it, app to parts. Moving parts or app higher would hand them members
  // not yet built.
  test::TempFolder dir;
  FakeWindow win;
  test::FakeShell shell;
  test::CountingPoster poster;
  syncShared sync{poster};
  signal quit;
  wallTime now_ = wallTime{} + 1'000'000s;
  panelParts parts{win, sync, poster, quit, {dir.path(), "https://127.0.0.1:1"}, [this] { return now_; }};
  appController app{win, shell, sync, quit, parts, {dir.path(), "https://127.0.0.1:1"}};
};

TEST_F(PanelPartsTest, BeforeAnyContentThePanelSaysItIsLoading) {
  parts.requestOverlay(false);
  auto dc = paint();
  EXPECT_THAT(dc.lines(), Contains("text \"Se încarcă…\" (12, 76, 296, 16) left #969DAF small"));
  EXPECT_EQ(dc.all(drawOp::kind::bitmap).size(), 0u);  // no logo before msgLoadLogo

  app.ui().collapsed = true;
  dc = paint();
  EXPECT_THAT(dc.lines(), Contains("text \"Se încarcă…\" (12, 33, 296, 25) left #D3B77D normal"));
  EXPECT_THAT(dc.lines(), Contains("fill (0, 0, 320, 64) #13151E"));
}

TEST_F(PanelPartsTest, TheUnpairedStartDrawsTheProfileTabAroundTheControls) {
  app.handleMessage(msgDashboard, 0, 0);
  ASSERT_EQ(app.ui().currentTab, overlayTab::profile);
  const auto dc = paint();
  EXPECT_EQ(dc.findText("Profil")->Colour, 0xD3B77Du);
  EXPECT_THAT(dc.lines(), Contains("fill (243, 49, 66, 1) #D3B77D"));
  EXPECT_EQ(shell.last("showControl 100"), "showControl 100 4");
}

TEST_F(PanelPartsTest, At144DpiTheControlsAndThePictureScale) {
  app.ui().uiScale = 144;
  app.handleMessage(msgDashboard, 0, 0);  // unpaired: the Profil tab with the field
  // Position and size are scaled one by one and truncated: 12, 99, 215 and 24 become 18, 148, 322
  // and 36. In the next line the right edge is 352 + 109 = 461, which no whole unit scaled by 1.5
  // gives (307 gives 460, 308 gives 462), so edges are not what is scaled.
  EXPECT_EQ(shell.last("moveControl 100"), "moveControl 100 18 148 322 36");
  EXPECT_EQ(shell.last("moveControl 101"), "moveControl 101 352 148 109 36");
  EXPECT_EQ(win.last("setWindowPos"), "setWindowPos none 0 0 480 231 0x16");
  const auto lines = paint().lines();
  // The background has to come first, since it covers the whole window and would paint over
  // anything drawn before it.
  EXPECT_EQ(lines.front(), "fill (0, 0, 480, 231) #11141B");
  EXPECT_THAT(lines, Contains("text \"Profil\" (364, 45, 99, 27) centre #D3B77D small"));
}

TEST_F(PanelPartsTest, TheLogoArrivesWithItsMessage) {
  parts.setLogoSource(tinyPng);
  EXPECT_EQ(app.handleMessage(msgLoadLogo, 0, 0), 0);
  EXPECT_EQ(win.last("invalidate"), "invalidate");
  ASSERT_EQ(parts.logo().Width, 1);
  // Bytes run blue, green, red, then a zero. The pixel's white has alpha 0, so what is left is the
  // backdrop, #111118.
  EXPECT_EQ(parts.logo().Bits, (std::vector<std::uint8_t>{0x18, 0x11, 0x11, 0}));
  const auto withLogo = paint().lines();
  EXPECT_THAT(withLogo, Contains("bitmap (12, 7, 12, 15)"));

  // A logo that does not decode: the same picture without it.
  parts.setLogoSource([] { return std::string("not a png"); });
  // A failed decode replaces the logo loaded earlier with an empty one rather than keeping it.
  app.handleMessage(msgLoadLogo, 0, 0);
  EXPECT_TRUE(parts.logo().empty());
  auto without = withLogo;
  without.erase(std::find(without.begin(), without.end(), "bitmap (12, 7, 12, 15)"));
  EXPECT_EQ(paint().lines(), without);
}

TEST_F(PanelPartsTest, RandomsStateIsReadForEachPaint) {
  app.ui().currentTab = overlayTab::championship;
  EXPECT_THAT(paint().texts(), Contains("Random"));
  const panelScene scene = parts.scene();
  EXPECT_FALSE(scene.RandomBusy);
  EXPECT_EQ(scene.RandomMessage, "");
  EXPECT_EQ(scene.Now, now_);
  EXPECT_FALSE(scene.PassThrough);
}

TEST_F(PanelPartsTest, HeaderHitTest) {
  struct hitCase {
    int X, Y, Button;
  };
  // The points sit on the edges of the boxes, in 96 DPI units: button 0 covers x 198 to 221 and y
  // 4 to 27, both ends included, and 222 already falls in the gap before button 1. Button 3 ends
  // at 311, so the last strip up to the panel's edge is no button.
  for (const hitCase c : {hitCase{198, 4, 0}, {221, 10, 0}, {222, 10, -1}, {228, 10, 1}, {221, 28, -1},
                          {221, 3, -1}, {221, 27, 0}, {197, 10, -1}, {311, 10, 3}, {312, 10, -1}, {318, 10, -1}}) {
    EXPECT_EQ(headerHit(c.X, c.Y), c.Button) << c.X << "," << c.Y;
  }
}

TEST_F(PanelPartsTest, APressCompletesAClickOnlyOnTheSameButton) {
  // The clicks below are in device pixels, so this also checks that they are brought back to 96
  // DPI units: 390 has to be read as 260. Taken as it is, 390 would lie beyond the last button.
  app.ui().uiScale = 144;
  // Button 2 spans x 258 to 281 at 96 DPI; 3 begins at 288.
  click(scaled(260, 144), scaled(10, 144));  // press and release on 2: collapses
  EXPECT_TRUE(app.ui().collapsed);
  EXPECT_EQ(win.last("setWindowPos"), "setWindowPos none 0 0 480 96 0x16");
  EXPECT_EQ(win.count("setCapture"), 1);
  EXPECT_EQ(win.count("releaseCapture"), 1);
  EXPECT_EQ(parts.header().Pressed, -1);

  app.handleMessage(wmLButtonDown, 0, packPoint(scaled(260, 144), scaled(10, 144)));
  EXPECT_EQ(parts.header().Pressed, 2);
  app.handleMessage(wmLButtonUp, 0, packPoint(scaled(290, 144), scaled(10, 144)));  // released on 3
  // Button 3 would hide the panel, so surfaceVisible still being true shows that the release did
  // not act for it, and collapsed staying true shows that button 2 did not toggle either.
  EXPECT_TRUE(app.ui().collapsed);
  EXPECT_TRUE(app.ui().surfaceVisible);
  EXPECT_EQ(parts.header().Pressed, -1);

  app.handleMessage(wmLButtonDown, 0, packPoint(scaled(260, 144), scaled(10, 144)));
  app.handleMessage(wmLButtonUp, 0, packPoint(scaled(260, 144), scaled(40, 144)));  // below the header: cancelled
  EXPECT_TRUE(app.ui().collapsed);
  EXPECT_EQ(parts.header().Pressed, -1);

  click(scaled(260, 144), scaled(10, 144));  // and back
  EXPECT_FALSE(app.ui().collapsed);
  EXPECT_EQ(win.last("setWindowPos"), "setWindowPos none 0 0 480 231 0x16");

  // A lost capture ends a press without a click.
  app.handleMessage(wmLButtonDown, 0, packPoint(scaled(260, 144), scaled(10, 144)));
  app.handleMessage(wmCaptureChanged, 0, 0);
  EXPECT_EQ(parts.header().Pressed, -1);
  // With no press held, this release has nothing to complete; otherwise button 2 would collapse
  // the panel.
  app.handleMessage(wmLButtonUp, 0, packPoint(scaled(260, 144), scaled(10, 144)));
  EXPECT_FALSE(app.ui().collapsed);
}

TEST_F(PanelPartsTest, HeaderButtonActions) {
  click(300, 10);  // 3: hide to the tray
  EXPECT_FALSE(app.ui().surfaceVisible);
  app.modes().showSurface(true);
  click(240, 10);  // 1: a forced refresh of the current tab
  EXPECT_TRUE(parts.feed().refreshSnapshot().Pending);
  EXPECT_EQ(win.last("setTimer"), "setTimer 73 80");
  click(210, 10);  // 0: overlay mode
  EXPECT_TRUE(app.ui().overlayMode);
  click(210, 10);
  EXPECT_FALSE(app.ui().overlayMode);
  click(205, 29);  // the header's lower edge is no button
  click(1, 10);
  EXPECT_FALSE(app.ui().overlayMode);
  EXPECT_FALSE(app.ui().collapsed);
}

TEST_F(PanelPartsTest, NoPressWhileTheLockedOverlayLetsThePointerThrough) {
  connect("Ana");
  app.handleMessage(msgDashboard, 0, 0);
  app.modes().setOverlayMode(true);
  app.modes().toggleOverlayLock();
  // Without pass-through the click below would prove nothing: (260, 10) is on button 2, which
  // collapses the panel.
  ASSERT_TRUE(app.modes().overlayPassThrough());
  click(260, 10);
  EXPECT_FALSE(app.ui().collapsed);
  EXPECT_EQ(win.count("setCapture"), 0);
  EXPECT_TRUE(parts.scene().PassThrough);
}

TEST_F(PanelPartsTest, TabStripClicks) {
  struct tabCase {
    int X, Y;
    overlayTab Tab;
  };
  // The points try the strip's borders: x 8 and 312 are in, 7 and 313 out; y 50 is in, 51 out; and
  // the first tab gives way to the second between 52 and 53. A miss is expected to leave
  // overlayTab::player, which has no tab in the strip.
  for (const tabCase c : {tabCase{8, 30, overlayTab::live}, {52, 40, overlayTab::live}, {53, 40, overlayTab::championship},
                          {140, 40, overlayTab::last10}, {184, 50, overlayTab::overall}, {312, 40, overlayTab::profile},
                          {7, 40, overlayTab::player}, {313, 40, overlayTab::player}, {140, 51, overlayTab::player}}) {
    // Set afresh for each point, with values that differ from the cleared ones, so that what the
    // click resets can be told from what it keeps.
    app.ui().currentTab = overlayTab::player;
    app.ui().pageIndex = 3;
    app.ui().historyIndex = 2;
    app.ui().focusedPlayer = "Ana";
    app.ui().hoveredItem = "Rabadon";
    win.clear();
    click(c.X, c.Y);
    EXPECT_EQ(app.ui().currentTab, c.Tab) << c.X << "," << c.Y;
    const bool moved = c.Tab != overlayTab::player;
    EXPECT_EQ(app.ui().pageIndex, moved ? 0 : 3) << c.X;
    EXPECT_EQ(app.ui().historyIndex, moved ? 0 : 2) << c.X;
    EXPECT_EQ(app.ui().focusedPlayer, moved ? "" : "Ana") << c.X;
    // Off the strip the click lands in the view (of a player's matches:
    // nothing there but the item name cleared).
    EXPECT_EQ(app.ui().hoveredItem, "") << c.X;
    EXPECT_GT(win.count("invalidate"), 0) << c.X;
    if (moved) {
      // The click also has to turn the feed to the new tab; otherwise the strip would show one tab
      // while another is loaded.
      EXPECT_EQ(parts.feed().currentRequest().Tab, c.Tab);
    }
  }
  // The same tab again starts it afresh too.
  app.ui().currentTab = overlayTab::last10;
  app.ui().pageIndex = 2;
  click(140, 40);
  EXPECT_EQ(app.ui().pageIndex, 0);
  // Collapsed, the strip has no tabs.
  app.ui().collapsed = true;
  click(53, 40);
  EXPECT_EQ(app.ui().currentTab, overlayTab::last10);
}

// ---- with the site simulator ------------------------------------------------------------

TEST_F(PanelPartsTest, RankingsAndChampionshipFromTheSite) {
  auto site = test::findSiteSim();
  if (!site) GTEST_SKIP() << "needs the site simulator (run through ctest)";
  // The exact rows and scores below depend on the seeded data, so the site is reset before
  // anything is read.
  ASSERT_TRUE(site->reset());
  overlayLoader loader = test::siteOnlyLoader(site->url());
  state s;
  s.Owner = "ana.discord";
  s.RiotName = "Ana";
  // State first, message second: the message makes app look at the dashboard, so sent earlier it
  // would still find no owner.
  sync.ui.updateDashboard(true, s);
  app.handleMessage(msgDashboard, 0, 0);

  click(140, 40);  // "Last 10"
  // The click only changes the request. This one turn() loads it on the test's own thread, so the
  // content is there before paint(); the default stop token never asks it to stop.
  ASSERT_TRUE(parts.feed().turn(std::stop_token{}, loader, poster));
  auto dc = paint();
  // The seeded board: emil is not recently active, dana's activity is unknown (kept).
  EXPECT_THAT(dc.lines(), Contains("text \"ana.discord\" (57, 54, 158, 16) left #D3B77D small"));
  EXPECT_THAT(dc.lines(), Contains("text \"cezar\" (57, 70, 158, 16) left #E6E8EF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"70%\" (224, 54, 40, 16) left #969DAF small"));
  EXPECT_THAT(dc.texts(), Not(Contains("emil")));
  EXPECT_THAT(dc.texts(), Contains("1/1 · ultimele 10 / jucător"));
  EXPECT_TRUE(parts.assets().isQueued("champion/Ahri"));
  EXPECT_FALSE(parts.assets().isQueued("champion/Kai'Sa"));

  click(60, 40);  // "Campionat"
  ASSERT_TRUE(parts.feed().turn(std::stop_token{}, loader, poster));
  dc = paint();
  EXPECT_THAT(dc.lines(), Contains("text \"BO3 #42\" (12, 53, 100, 16) left #969DAF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"1 — 0\" (112, 52, 96, 18) centre #D3B77D normal"));
  EXPECT_THAT(dc.lines(), Contains("text \"Flavia\" (165, 70, 143, 16) left #E6E8EF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"Random\" (229, 134, 79, 20) centre #D3B77D small"));

  app.ui().collapsed = true;
  EXPECT_THAT(paint().texts(), Contains("Campionat #42   ·   1 — 0"));
}

}  // namespace
}  // namespace qv
