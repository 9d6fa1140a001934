// The drawn panel behind the controller: each paint reads the feed, the
// dashboard and Random through their copies; the logo arrives on its
// message; the header buttons and the tab strip take clicks; and, with the
// site simulator, "Last 10" and "Campionat" are drawn from the site's data.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "base/window_messages.h"
#include "overlay/loader_env.h"
#include "panel/recording_canvas.h"
#include "panel/scene.h"
#include "panel/test_png.h"
#include "panel/theme.h"
#include "support/prerequisite.h"
#include "support/sim_env.h"
#include "support/site_env.h"
#include "support/ui_rig.h"
#include "sync/state.h"
#include "sync/sync_journal.h"
#include "ui/ui_actions.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::Not;
using test::fakeWindow;
using test::packPoint;

// One transparent white pixel.
std::string tinyPng() { return test::encodePng(1, 1, {{255, 255, 255, 0}}); }

// Drives the panel the way its window does: a test sends mouse, timer and application messages to
// the controller, then checks the panel's positions, the calls recorded by the fake window and
// shell, or a fresh painting. Content reaches the panel through a request and one turn of the
// feed, which the tests run by hand, so the current tab must be chosen before content is shown.
// Time is the rig's own clock, moved by the tests, so time limits are met exactly and without
// waiting. Positions are in 96 DPI units unless a test scales them.
class PanelFaceTest : public testing::Test, public test::uiRig {
 protected:
  PanelFaceTest() {
    ui().mainWindow = fakeWindow::kMain;
    ui().surfaceVisible = true;
    ui().trayReady = true;
  }
  // Each call records on a new canvas, so lines of an earlier painting cannot satisfy a later
  // check.
  recordingCanvas paint() {
    recordingCanvas dc;
    app.paint(dc);
    return dc;
  }
  // A left-button press and release, as the window procedure passes them (device pixels).
  void click(int x, int y) {
    send(wmLButtonDown, 0, packPoint(x, y));
    send(wmLButtonUp, 0, packPoint(x, y));
  }
  void move(int x, int y) { send(wmMouseMove, 0, packPoint(x, y)); }
  // The panel's positions in the view shown now.
  const panelView& view() { return panel().view(); }
  // The panel put at a position in the view shown now, as paging and
  // clicks would leave it.
  template <class T, class V>
  void place(T panelView::*field, V value) {
    // The panel takes a whole view at once, so one field is changed in a copy and the other
    // positions go back as they were.
    panelView v = panel().view();
    v.*field = value;
    panel().setView(std::move(v));
  }
  // A wheel notch: towards the user (forward) or away.
  void wheel(bool towardsUser) {
    // A wheel message carries its distance as a signed 16-bit number in the upper half of the
    // first parameter. Narrowing to 16 bits before the shift keeps the sign of -120 from spreading
    // into higher bits: it becomes 0xFF88.
    const auto delta = static_cast<std::uint16_t>(towardsUser ? -120 : 120);
    send(wmMouseWheel, static_cast<std::uintptr_t>(delta) << 16, 0);
  }
  // Publishes content for the current request through the feed, as a load
  // that found it in the loader's cache would.
  void show(overlayContent content) {
    // Makes the request for the tab and player set at this moment. Its key, such as "ranks" or
    // "builds:p7", is stamped on the content below, so a tab changed after this line would not
    // match it.
    app.requestOverlay(false);
    overlayLoader loader = test::siteOnlyLoader("https://127.0.0.1:1");
    // The loader must share the test's clock: the content and the attempt are both dated now,
    // which lets the turn take the cached entry instead of going to the address, where no site is
    // expected.
    loader.Now = [this] { return now; };
    content.Key = tasks().feed().currentRequest().key();
    content.At = now;
    loader.Cache[content.Key] = content;
    loader.Attempts[content.Key] = now;
    // A failed assertion here leaves only this helper; the calling test goes on with the content
    // it had before.
    ASSERT_TRUE(tasks().feed().turn(std::stop_token{}, loader, poster));
    ASSERT_EQ(tasks().feed().overlayData().Key, content.Key);
    // The window repaints before the user can point at what arrived.
    paint();
  }
};

// The request is made but no turn of the feed is run, so the panel stays in its waiting state,
// first open and then as the collapsed strip.
TEST_F(PanelFaceTest, BeforeAnyContentThePanelSaysItIsLoading) {
  app.requestOverlay(false);
  auto dc = paint();
  EXPECT_THAT(dc.lines(), Contains("text \"Se încarcă…\" (12, 76, 296, 16) left #969DAF small"));
  EXPECT_EQ(dc.all(drawOp::kind::bitmap).size(), 0u);  // no logo before msgLoadLogo

  app.ui().collapsed = true;
  dc = paint();
  EXPECT_THAT(dc.lines(), Contains("text \"Se încarcă…\" (12, 33, 296, 25) left #D3B77D normal"));
  EXPECT_THAT(dc.lines(), Contains("fill (0, 0, 320, 64) #13151E"));
}

TEST_F(PanelFaceTest, TheUnpairedStartDrawsTheProfileTabAroundTheControls) {
  // With no account connected, this message itself moves the panel to the profile tab and brings
  // up the pairing field; the test never chooses a tab.
  app.handleMessage(msgDashboard, 0, 0);
  ASSERT_EQ(app.ui().currentTab, overlayTab::profile);
  const auto dc = paint();
  EXPECT_EQ(dc.findText("Profil")->Colour, 0xD3B77Du);
  EXPECT_THAT(dc.lines(), Contains("fill (243, 49, 66, 1) #D3B77D"));
  EXPECT_EQ(shell.last("showControl 100"), "showControl 100 4");
}

TEST_F(PanelFaceTest, At144DpiTheControlsAndThePictureScale) {
  // Set before the message, because handling the message is what places the controls and sizes the
  // window. The numbers are the 96 DPI ones times 1.5: a left edge of 12 becomes 18, and a height
  // of 154 becomes 231.
  app.ui().uiScale = 144;
  app.handleMessage(msgDashboard, 0, 0);  // unpaired: the Profil tab with the field
  EXPECT_EQ(shell.last("moveControl 100"), "moveControl 100 18 142 322 36");
  EXPECT_EQ(shell.last("moveControl 101"), "moveControl 101 352 142 109 36");
  EXPECT_EQ(win.last("setWindowPos"), "setWindowPos none 0 0 480 231 0x16");
  const auto lines = paint().lines();
  EXPECT_EQ(lines.front(), "fill (0, 0, 480, 231) #11141B");
  EXPECT_THAT(lines, Contains("text \"Profil\" (364, 45, 99, 27) centre #D3B77D small"));
}

TEST_F(PanelFaceTest, TheLogoArrivesWithItsMessage) {
  logo = tinyPng;
  EXPECT_EQ(app.handleMessage(msgLoadLogo, 0, 0), 0);
  EXPECT_EQ(win.last("invalidate"), "invalidate");
  ASSERT_EQ(panel().logo().Width, 1);
  // The source pixel is white but fully transparent, so no white is left: the stored bytes are
  // those of a backing colour, mixed in when the picture is decoded and not at each painting.
  EXPECT_EQ(panel().logo().Bits, (std::vector<std::uint8_t>{0x18, 0x11, 0x11, 0}));
  const auto withLogo = paint().lines();
  EXPECT_THAT(withLogo, Contains("bitmap (12, 7, 12, 15)"));

  // A logo that does not decode: the same picture without it.
  logo = [] { return std::string("not a png"); };
  app.handleMessage(msgLoadLogo, 0, 0);
  // A failed decode drops the earlier logo too, so the panel does not go on showing a picture that
  // its latest load did not confirm.
  EXPECT_TRUE(panel().logo().empty());
  // Taking the bitmap line out of the earlier painting gives the exact expected result: nothing
  // else may move or change when the logo is gone.
  auto without = withLogo;
  without.erase(std::find(without.begin(), without.end(), "bitmap (12, 7, 12, 15)"));
  EXPECT_EQ(paint().lines(), without);
}

TEST_F(PanelFaceTest, RandomsStateIsReadForEachPaint) {
  app.ui().currentTab = overlayTab::championship;
  EXPECT_THAT(paint().texts(), Contains("Random"));
  const panelScene scene = *panel().scene();
  EXPECT_FALSE(scene.shown().RandomBusy);
  EXPECT_EQ(scene.shown().RandomMessage, "");
  EXPECT_EQ(scene.Now, now);
  EXPECT_FALSE(scene.PassThrough);
}

TEST_F(PanelFaceTest, HeaderHitTest) {
  struct hitCase {
    int X, Y, Button;
  };
  // The buttons are 24 units wide and start every 30 units from x 198, on rows 4 to 27. Button 0
  // therefore covers 198 to 221, the gap 222 to 227 belongs to none, and button 3 ends at 288 + 23
  // = 311. A miss gives -1.
  for (const hitCase c : {hitCase{198, 4, 0}, {221, 10, 0}, {222, 10, -1}, {228, 10, 1}, {221, 28, -1},
                          {221, 3, -1}, {221, 27, 0}, {197, 10, -1}, {311, 10, 3}, {312, 10, -1}, {318, 10, -1}}) {
    EXPECT_EQ(headerHit(c.X, c.Y), c.Button) << c.X << "," << c.Y;
  }
}

TEST_F(PanelFaceTest, APressCompletesAClickOnlyOnTheSameButton) {
  app.ui().uiScale = 144;
  // Button 2 spans x 258 to 281 at 96 DPI; 3 begins at 288.
  click(scaled(260, 144), scaled(10, 144));  // press and release on 2: collapses
  // The header keeps its place in both sizes, so the same point collapses the panel here and opens
  // it again further down. The collapsed height of 64 becomes 96 at 144 DPI.
  EXPECT_TRUE(app.ui().collapsed);
  EXPECT_EQ(win.last("setWindowPos"), "setWindowPos none 0 0 480 96 0x16");
  EXPECT_EQ(win.count("setCapture"), 1);
  EXPECT_EQ(win.count("releaseCapture"), 1);
  EXPECT_EQ(panel().header().Pressed, -1);

  // Press and release are sent apart from here on, so that the pressed button can be read between
  // them and the release can land elsewhere.
  app.handleMessage(wmLButtonDown, 0, packPoint(scaled(260, 144), scaled(10, 144)));
  EXPECT_EQ(panel().header().Pressed, 2);
  app.handleMessage(wmLButtonUp, 0, packPoint(scaled(290, 144), scaled(10, 144)));  // released on 3
  // Neither button acts: button 2 would have opened the panel again and button 3 would have hidden
  // it.
  EXPECT_TRUE(app.ui().collapsed);
  EXPECT_TRUE(app.ui().surfaceVisible);
  EXPECT_EQ(panel().header().Pressed, -1);

  app.handleMessage(wmLButtonDown, 0, packPoint(scaled(260, 144), scaled(10, 144)));
  app.handleMessage(wmLButtonUp, 0, packPoint(scaled(260, 144), scaled(40, 144)));  // below the header: cancelled
  EXPECT_TRUE(app.ui().collapsed);
  EXPECT_EQ(panel().header().Pressed, -1);

  click(scaled(260, 144), scaled(10, 144));  // and back
  EXPECT_FALSE(app.ui().collapsed);
  EXPECT_EQ(win.last("setWindowPos"), "setWindowPos none 0 0 480 231 0x16");

  // A lost capture ends a press without a click.
  app.handleMessage(wmLButtonDown, 0, packPoint(scaled(260, 144), scaled(10, 144)));
  app.handleMessage(wmCaptureChanged, 0, 0);
  EXPECT_EQ(panel().header().Pressed, -1);
  // The release still arrives after the capture is lost. It must find no pressed button, or the
  // panel would collapse here.
  app.handleMessage(wmLButtonUp, 0, packPoint(scaled(260, 144), scaled(10, 144)));
  EXPECT_FALSE(app.ui().collapsed);
}

TEST_F(PanelFaceTest, HeaderButtonActions) {
  click(300, 10);  // 3: hide to the tray
  EXPECT_FALSE(app.ui().surfaceVisible);
  // Button 3 has just hidden the panel, so it is shown again before the other buttons are tried.
  app.modes().showSurface(true);
  click(240, 10);  // 1: a forced refresh of the current tab
  EXPECT_TRUE(tasks().feed().refreshSnapshot().Pending);
  // The refresh starts timer 73 at 80 ms, whose ticks repaint the header while the arrow turns and
  // while the outcome is shown.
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

TEST_F(PanelFaceTest, NoPressWhileTheLockedOverlayLetsThePointerThrough) {
  connect("Ana");
  app.handleMessage(msgDashboard, 0, 0);
  app.modes().setOverlayMode(true);
  app.modes().toggleOverlayLock();
  // Without this check the test could pass for the wrong reason, with a click that was never meant
  // to be let through.
  ASSERT_TRUE(app.modes().overlayPassThrough());
  click(260, 10);
  EXPECT_FALSE(app.ui().collapsed);
  // The press is dropped at its start: the mouse is not even captured, so no release can complete
  // it later.
  EXPECT_EQ(win.count("setCapture"), 0);
  EXPECT_TRUE(panel().scene()->PassThrough);
}

TEST_F(PanelFaceTest, TabStripClicks) {
  struct tabCase {
    int X, Y;
    overlayTab Tab;
  };
  // The strip's edges are tested on both sides: x 8 and 312 and y 30 and 50 are inside, while x 7
  // and 313 and y 51 are outside. The first tab ends at 52 and the next begins at 53. Cases that
  // expect the player tab are those that miss.
  for (const tabCase c : {tabCase{8, 30, overlayTab::live}, {52, 40, overlayTab::live}, {53, 40, overlayTab::championship},
                          {140, 40, overlayTab::last10}, {184, 50, overlayTab::overall}, {312, 40, overlayTab::profile},
                          {7, 40, overlayTab::player}, {313, 40, overlayTab::player}, {140, 51, overlayTab::player}}) {
    // The player tab has no place of its own in these cases, so staying on it shows that no tab
    // was hit. The positions are set again each time because a hit resets them.
    app.ui().currentTab = overlayTab::player;
    place(&panelView::PageIndex, 3);
    place(&panelView::HistoryIndex, 2);
    place(&panelView::FocusedPlayer, "Ana");
    place(&panelView::HoveredItem, "Rabadon");
    win.clear();
    click(c.X, c.Y);
    EXPECT_EQ(app.ui().currentTab, c.Tab) << c.X << "," << c.Y;
    // A hit starts the new tab at its first page and match with nobody focused; a miss leaves
    // those three positions alone.
    const bool moved = c.Tab != overlayTab::player;
    EXPECT_EQ(view().PageIndex, moved ? 0 : 3) << c.X;
    EXPECT_EQ(view().HistoryIndex, moved ? 0 : 2) << c.X;
    EXPECT_EQ(view().FocusedPlayer, moved ? "" : "Ana") << c.X;
    // Off the strip the click lands in the view (of a player's matches:
    // nothing there but the item name cleared).
    EXPECT_EQ(view().HoveredItem, "") << c.X;
    EXPECT_GT(win.count("invalidate"), 0) << c.X;
    if (moved) {
      EXPECT_EQ(tasks().feed().currentRequest().Tab, c.Tab);
    }
  }
  // The same tab again starts it afresh too.
  app.ui().currentTab = overlayTab::last10;
  place(&panelView::PageIndex, 2);
  click(140, 40);
  EXPECT_EQ(view().PageIndex, 0);
  // Collapsed, the strip has no tabs.
  app.ui().collapsed = true;
  // This point is the championship tab when the panel is open, so an unchanged tab shows that the
  // strip is not tested while collapsed.
  click(53, 40);
  EXPECT_EQ(app.ui().currentTab, overlayTab::last10);
}

// ---- the header: hover, hint and the refresh outcome ---------------------------------------

TEST_F(PanelFaceTest, HoverFollowsThePointerAndLeavesWithIt) {
  struct moveCase {
    int X, Y, Hover;
    bool Repaint, Tracked;
  };
  // The cases run as one path, each starting where the last one ended. Moving from (210, 10) to
  // (215, 20) stays on button 0, so nothing is repainted; leaving it for the gap at 222 repaints
  // once, and moving on to 100 changes nothing.
  for (const moveCase c : {moveCase{210, 10, 0, true, true}, {215, 20, 0, false, true}, {222, 10, -1, true, false},
                           {100, 10, -1, false, false}, {300, 27, 3, true, true}}) {
    win.clear();
    move(c.X, c.Y);
    EXPECT_EQ(panel().header().Hover, c.Hover) << c.X;
    EXPECT_EQ(win.count("invalidate"), c.Repaint ? 1 : 0) << c.X;
    // Windows reports the pointer's leaving once per request, so the request is made again on each
    // move over a button, even when the hover is unchanged.
    EXPECT_EQ(win.count("trackMouseLeave"), c.Tracked ? 1 : 0) << c.X;
  }
  win.clear();
  app.handleMessage(wmMouseLeave, 0, 0);
  EXPECT_EQ(panel().header().Hover, -1);
  EXPECT_EQ(win.count("invalidate"), 1);

  // The locked overlay lets the pointer through: nothing lights up or is tracked.
  connect("Ana");
  app.handleMessage(msgDashboard, 0, 0);
  app.modes().setOverlayMode(true);
  app.modes().toggleOverlayLock();
  ASSERT_TRUE(app.modes().overlayPassThrough());
  win.clear();
  move(210, 10);
  EXPECT_EQ(panel().header().Hover, -1);
  EXPECT_EQ(win.count("trackMouseLeave"), 0);
}

TEST_F(PanelFaceTest, TheCollapseButtonTurnsItsChevronAndItsHint) {
  move(270, 10);
  auto dc = paint();
  // The chevron points up while the panel is open, its middle point at y 13 above the ends at 18.
  // Collapsed, it points down, with the middle at 19 and the ends at 14.
  EXPECT_THAT(dc.lines(), Contains("polyline #E6E8EF pen 1 (265, 18) (270, 13) (275, 18)"));
  EXPECT_THAT(dc.lines(), Contains("text \"Restrânge panoul\" (12, 137, 296, 23) left #969DAF small"));
  // A click sends no move, so the pointer still counts as over the button and the new hint appears
  // without another mouse message.
  click(270, 10);
  ASSERT_TRUE(app.ui().collapsed);
  EXPECT_EQ(win.last("setWindowPos"), "setWindowPos none 0 0 320 64 0x16");
  dc = paint();
  EXPECT_THAT(dc.lines(), Contains("panel (258, 4, 24, 24) #242936 border #242936 corner 6"));
  EXPECT_THAT(dc.lines(), Contains("polyline #E6E8EF pen 1 (265, 14) (270, 19) (275, 14)"));
  EXPECT_THAT(dc.lines(), Contains("text \"Extinde panoul\" (12, 34, 296, 28) left #969DAF small"));
}

TEST_F(PanelFaceTest, AFailedRefreshShowsItsMarkAndHintForThreeSecondsThenTheTimerStops) {
  app.ui().currentTab = overlayTab::last10;
  click(240, 10);  // refresh
  ASSERT_TRUE(tasks().feed().refreshSnapshot().Pending);
  EXPECT_EQ(win.count("setTimer 73 80"), 1);
  // The pointer stays over "hide" to the end of the test. Its own hint must wait while the refresh
  // runs and while the failure is shown, and it returns in the last case.
  move(300, 10);  // over "hide": the running refresh keeps its hint
  const auto spinning = paint();
  EXPECT_EQ(test::textsAtY(spinning, 137), std::vector<std::string>{"Actualizez datele…"});
  // 80 ms later the arrow has turned.
  now += 80ms;
  const auto turned = paint();
  // The second polyline is the refresh arrow; its points are worked out from the clock, so 80 ms
  // must move them.
  EXPECT_NE(spinning.all(drawOp::kind::polyline).at(1).Points, turned.all(drawOp::kind::polyline).at(1).Points);

  overlayLoader unreachable = test::siteOnlyLoader("https://127.0.0.1:1");
  unreachable.Now = [this] { return now; };
  // The turn reports that it did its work even though nothing could be reached; the failure is
  // read from the snapshot.
  ASSERT_TRUE(tasks().feed().turn(std::stop_token{}, unreachable, poster));
  ASSERT_TRUE(tasks().feed().refreshSnapshot().Failed);
  const wallTime finished = now;

  const std::string mark = "polyline #C99B9B pen 1 (240, 10) (240, 18)";
  struct tickCase {
    std::chrono::milliseconds After;
    bool Stopped;
    std::string Hint;
  };
  // The failure is shown for less than 3000 ms: at 2999 ms the mark and its hint are still there,
  // and at 3000 ms both are gone. The tick that finds the time over stops the timer and still
  // repaints, or the old mark would stay on the screen.
  for (const tickCase& c : {tickCase{0ms, false, "Actualizare incompletă · reîncearcă"},
                            {2999ms, false, "Actualizare incompletă · reîncearcă"},
                            {3000ms, true, "Ascunde în tray · Ctrl+Shift+O pentru afișare"}}) {
    now = finished + c.After;
    win.clear();
    EXPECT_EQ(app.handleMessage(wmTimer, headerFeedbackTimer, 0), 0);
    EXPECT_EQ(win.count("killTimer 73"), c.Stopped ? 1 : 0) << c.After.count();
    EXPECT_EQ(win.count("invalidate"), 1) << c.After.count();
    const auto dc = paint();
    const auto lines = dc.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), mark), c.Stopped ? 0 : 1) << c.After.count();
    EXPECT_EQ(test::textsAtY(dc, 137), std::vector<std::string>{c.Hint}) << c.After.count();
    if (c.Stopped) {
      // The arrow at rest again.
      EXPECT_TRUE(dc.all(drawOp::kind::polyline).at(1).describe().starts_with("polyline #A5AFBD pen 1 (244, 12) "));
    }
  }
}

// ---- clicks in the views and on the footers -----------------------------------------------

overlayContent withPlayers(int n) {
  overlayContent c;
  c.Players = test::players(n);
  return c;
}

// Makes one match from each item list. The champions repeat after the third, so a longer list of
// matches still gets names.
overlayContent withMatches(std::vector<itemList> items) {
  overlayContent c;
  const char* champions[] = {"Ahri", "Lux", "Jinx"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    historyBuild m;
    m.Champion = champions[i % 3];
    m.Win = 1;
    m.Rating = 8.4;
    m.Items = items[i];
    c.Builds.push_back(m);
  }
  return c;
}

TEST_F(PanelFaceTest, RankingRowsOpenAPlayersMatches) {
  struct rowCase {
    // Pages count from 0 and hold five players. Rows start at y 54 and are 16 high: on page 1, y
    // 70 is row 1, so the player at index 5 + 1 = 6 opens, which is p7. On page 2 there is only
    // p11, so y 70 opens nobody.
    int Page, X, Y;
    std::string Opened;
  };
  // x 7 on the tab strip's height is left of the strip: the view's, above the rows.
  for (const rowCase& c : {rowCase{1, 100, 53, ""}, {1, 100, 54, "p6"}, {1, 100, 70, "p7"}, {1, 100, 133, "p10"},
                           {2, 100, 54, "p11"}, {2, 100, 70, ""}, {0, 7, 40, ""}, {0, 7, 54, "p1"}}) {
    app.ui().currentTab = overlayTab::overall;
    show(withPlayers(11));
    // Placed after the content, because a page is held within the rows there are; eleven players
    // allow pages 0 to 2.
    place(&panelView::PageIndex, c.Page);
    app.ui().buildPlayer.clear();
    place(&panelView::HoveredItem, "Rabadon");
    win.clear();
    click(c.X, c.Y);
    if (c.Opened.empty()) {
      EXPECT_EQ(app.ui().currentTab, overlayTab::overall) << c.Page << " " << c.Y;
      EXPECT_EQ(app.ui().buildPlayer, "");
    } else {
      EXPECT_EQ(app.ui().currentTab, overlayTab::player) << c.Page << " " << c.Y;
      EXPECT_EQ(app.ui().buildPlayer, c.Opened);
      EXPECT_EQ(view().HistoryIndex, 0);
      EXPECT_EQ(tasks().feed().currentRequest().key(), "builds:" + c.Opened);
    }
    // The item name goes whether or not the click opened a player, since the pointer's old target
    // may no longer be there.
    EXPECT_EQ(view().HoveredItem, "") << c.Page << " " << c.Y;
    EXPECT_GT(win.count("invalidate"), 0);
  }
}

TEST_F(PanelFaceTest, FromAPageOfLast10ToAPlayersMatchesAndBack) {
  click(140, 40);  // "Last 10"
  show(withPlayers(11));
  click(290, 140);  // the next page
  ASSERT_EQ(view().PageIndex, 1);
  click(100, 70);  // the second row of page 2: the seventh player
  ASSERT_EQ(app.ui().currentTab, overlayTab::player);
  EXPECT_EQ(app.ui().buildPlayer, "p7");
  // Opening the player changes the request, so the board's content no longer fits it and the panel
  // waits for the matches.
  EXPECT_THAT(paint().texts(), Contains("Se încarcă…"));
  show(withMatches({{3089}, {3020}, {3157}}));
  auto texts = paint().texts();
  EXPECT_THAT(texts, Contains("Ahri · p7"));
  EXPECT_THAT(texts, Contains("‹ Clasament · meci 1/3"));

  struct footerCase {
    int X;
    overlayTab Tab;
    int History;
  };
  // The clicks build on each other, starting at the first of three matches. From x 284 they go
  // forward and from 250 to 283 back, stopping at both ends; 240 and 245 do nothing, and 239
  // returns to the board.
  for (const footerCase c : {footerCase{290, overlayTab::player, 1}, {284, overlayTab::player, 2},
                             {300, overlayTab::player, 2}, {283, overlayTab::player, 1}, {245, overlayTab::player, 1},
                             {240, overlayTab::player, 1}, {250, overlayTab::player, 0}, {250, overlayTab::player, 0},
                             {239, overlayTab::last10, 0}}) {
    click(c.X, 140);
    EXPECT_EQ(app.ui().currentTab, c.Tab) << c.X;
    if (c.Tab == overlayTab::player) {
      EXPECT_EQ(view().HistoryIndex, c.History) << c.X;
    }
  }
  EXPECT_EQ(tasks().feed().currentRequest().key(), "ranks");
  // The board's content is published again, and the page the player was opened from is still in
  // place: 2/3, with p7 on it.
  show(withPlayers(11));
  texts = paint().texts();
  EXPECT_THAT(texts, Contains("2/3 · ultimele 10 / jucător"));
  EXPECT_THAT(texts, Contains("p7"));
}

TEST_F(PanelFaceTest, TheWheelAndTheArrowsPageEachViewAndStopAtBothEnds) {
  overlayContent threeBuilds = test::game();
  threeBuilds.Recommendations = test::recommendations({test::build({1}, 1, 1), test::build({2}, 1, 1), test::build({3}, 1, 1)});
  overlayContent noGame;
  struct pageCase {
    const char* Name;
    overlayTab Tab;
    int GameView;
    overlayContent Content;
    // Names the position that this view pages, so one loop can check builds, score pages, ranking
    // pages and matches.
    int panelView::*Index;
    // Positions after three steps forward and then three back. Eleven ranked players make three
    // pages, so going forward gives 1, 2, 2 and going back gives 1, 0, 0; a view with nothing to
    // page stays at 0.
    std::vector<int> Forward, Back;
  };
  for (const pageCase& c : {
           pageCase{"three builds", overlayTab::live, 0, threeBuilds, &panelView::RecommendationIndex, {1, 2, 2}, {1, 0, 0}},
           {"ten players' scores", overlayTab::live, 1, test::game(10), &panelView::PageIndex, {1, 1, 1}, {0, 0, 0}},
           {"no game", overlayTab::live, 1, noGame, &panelView::PageIndex, {0, 0, 0}, {0, 0, 0}},
           {"eleven ranked", overlayTab::last10, 0, withPlayers(11), &panelView::PageIndex, {1, 2, 2}, {1, 0, 0}},
           {"none ranked", overlayTab::overall, 0, withPlayers(0), &panelView::PageIndex, {0, 0, 0}, {0, 0, 0}},
           {"two matches", overlayTab::player, 0, withMatches({{1}, {2}}), &panelView::HistoryIndex, {1, 1, 1}, {0, 0, 0}},
           {"championship", overlayTab::championship, 0, noGame, &panelView::PageIndex, {0, 0, 0}, {0, 0, 0}},
       }) {
    for (bool byWheel : {true, false}) {
      if (c.Tab == overlayTab::championship && !byWheel) continue;  // its footer holds Random, not arrows
      app.ui().currentTab = c.Tab;
      place(&panelView::GameView, c.GameView);
      panel().setView({});
      show(c.Content);
      std::vector<int> forward, back;
      for (int i = 0; i < 3; ++i) {
        place(&panelView::HoveredItem, "Rabadon");
        byWheel ? wheel(true) : click(290, 140);
        forward.push_back(view().*c.Index);
        EXPECT_EQ(view().HoveredItem, "") << c.Name;
      }
      // Starts where the forward steps ended. If a step past the last page had been counted, the
      // first step back would seem to do nothing.
      for (int i = 0; i < 3; ++i) {
        byWheel ? wheel(false) : click(260, 140);
        back.push_back(view().*c.Index);
      }
      EXPECT_EQ(forward, c.Forward) << c.Name << (byWheel ? " (wheel)" : " (arrows)");
      EXPECT_EQ(back, c.Back) << c.Name << (byWheel ? " (wheel)" : " (arrows)");
    }
  }
}

// Painting reads the panel's positions and changes none of them; a snapshot
// with fewer rows holds the page within them, so paging back starts there.
TEST_F(PanelFaceTest, PaintingChangesNothingAndFewerRowsHoldThePage) {
  click(140, 40);  // "Last 10"
  show(withPlayers(11));
  wheel(true);
  wheel(true);
  ASSERT_EQ(view().PageIndex, 2);
  // A copy, since view() returns a reference to the panel's own positions and would compare them
  // with themselves.
  const panelView before = view();
  const auto first = paint().lines();
  EXPECT_EQ(paint().lines(), first);
  EXPECT_EQ(view(), before);
  show(withPlayers(6));  // two pages now
  // Six players fill two pages, so page 2 is held at 1 as the content arrives. The wheel step
  // below then reaches 0; from a position left at 2 it would only reach 1.
  EXPECT_EQ(view().PageIndex, 1);
  EXPECT_THAT(paint().texts(), Contains("2/2 · ultimele 10 / jucător"));
  wheel(false);
  EXPECT_EQ(view().PageIndex, 0);
}

// A view the core opens, whichever face asked (here as the page's messages
// do), starts the panel's positions afresh; a player's matches opened from
// the board and the board again keep the board's page.
TEST_F(PanelFaceTest, AViewTheCoreOpensStartsThePanelsPositionsAfresh) {
  click(140, 40);  // "Last 10"
  show(withPlayers(11));
  wheel(true);
  place(&panelView::HoveredItem, "Rabadon");
  ASSERT_EQ(view().PageIndex, 1);
  qv::openTab(core(), overlayTab::last10);  // the same tab, afresh
  EXPECT_EQ(view().PageIndex, 0);
  EXPECT_EQ(view().HoveredItem, "");
  show(withPlayers(11));
  wheel(true);
  qv::openPlayer(core(), "p7");
  show(withMatches({{1}, {2}}));
  wheel(true);
  EXPECT_EQ(view().HistoryIndex, 1);
  qv::backToBoard(core());
  // The match position starts again at 0 while the board's page is still 1, so the two are kept
  // apart: opening a player resets one and not the other.
  EXPECT_EQ(view().PageIndex, 1);
  EXPECT_EQ(view().HistoryIndex, 0);
}

TEST_F(PanelFaceTest, TheWheelWorksWhileCollapsedAndTheOpenedPanelShowsIt) {
  click(140, 40);  // "Last 10"
  show(withPlayers(11));
  click(270, 10);  // collapse
  ASSERT_TRUE(app.ui().collapsed);
  wheel(true);
  wheel(true);
  // The collapsed strip shows no rows, but the wheel still moves the page, which the opened panel
  // then draws.
  EXPECT_EQ(view().PageIndex, 2);
  click(270, 10);  // expand
  const auto texts = paint().texts();
  EXPECT_THAT(texts, Contains("3/3 · ultimele 10 / jucător"));
  EXPECT_THAT(texts, Contains("p11"));
}

TEST_F(PanelFaceTest, TheLiveGamesSwitchAndScoreRows) {
  struct gameClick {
    const char* Name;
    int X, Y, ViewIn, PageIn;
    std::string FocusIn;
    bool UserKnown;
    int View, Page;
    std::string Focus;
  };
  // The switch covers y 51 to 64: Build begins at x 174, Scor covers 225 to 273 and Eu begins at
  // 274. On the second score page, y 78 is its second player, p7, and y 129 is still its last,
  // p10. Choosing part of the switch goes back to page 0, and with a player focused the switch
  // does not react.
  for (const gameClick& c : {
           gameClick{"Build", 200, 58, 1, 1, "", true, 0, 0, ""},
           {"Build's left edge", 174, 51, 1, 1, "", true, 0, 0, ""},
           {"left of Build", 173, 58, 1, 1, "", true, 1, 1, ""},
           {"below the switch", 200, 65, 0, 0, "", true, 0, 0, ""},
           {"Scor", 225, 64, 0, 0, "", true, 1, 0, ""},
           {"Scor again, from page 2", 273, 58, 1, 1, "", true, 1, 0, ""},
           {"Eu", 274, 58, 1, 1, "", true, 1, 0, "Ana"},
           {"Eu without the user in the game", 300, 58, 1, 1, "", false, 1, 0, ""},
           {"a score row on page 2", 100, 78, 1, 1, "", true, 1, 1, "p7"},
           {"the last row's bottom", 100, 129, 1, 1, "", true, 1, 1, "p10"},
           {"below the rows", 100, 130, 1, 1, "", true, 1, 1, ""},
           {"a row of the Build view", 100, 78, 0, 0, "", true, 0, 0, ""},
           {"the switch while a player is shown", 240, 58, 0, 0, "Bogdan", true, 0, 0, "Bogdan"},
       }) {
    app.ui().currentTab = overlayTab::live;
    overlayContent content = test::game(10);
    // Makes the active player match nobody in the list. Eu then still changes to the scores, but
    // has no one to focus.
    if (!c.UserKnown) content.Game->Active.RiotID = "Nobody#1";
    show(content);
    place(&panelView::GameView, c.ViewIn);
    place(&panelView::PageIndex, c.PageIn);
    place(&panelView::FocusedPlayer, c.FocusIn);
    place(&panelView::HoveredItem, "Rabadon");
    win.clear();
    click(c.X, c.Y);
    EXPECT_EQ(view().GameView, c.View) << c.Name;
    EXPECT_EQ(view().PageIndex, c.Page) << c.Name;
    EXPECT_EQ(view().FocusedPlayer, c.Focus) << c.Name;
    EXPECT_EQ(view().HoveredItem, "") << c.Name;
    EXPECT_GT(win.count("invalidate"), 0) << c.Name;
  }
  // Without a game the switch's place is only a view area.
  place(&panelView::FocusedPlayer, "");
  place(&panelView::GameView, 0);
  show(overlayContent{});
  click(240, 58);
  // The same point would choose Scor if a game were running.
  EXPECT_EQ(view().GameView, 0);
}

TEST_F(PanelFaceTest, AnyFooterClickWithAFocusedPlayerReturnsToTheGame) {
  overlayContent content = test::game();
  content.Recommendations = test::recommendations({test::build({1}, 1, 1), test::build({2}, 1, 1), test::build({3}, 1, 1)});
  // The last two points are where the arrows are when no player is focused. Here they too must
  // only close the player and leave the build at index 1, drawn as 2/3.
  for (int x : {12, 245, 260, 300}) {
    app.ui().currentTab = overlayTab::live;
    show(content);
    place(&panelView::FocusedPlayer, "Bogdan");
    place(&panelView::RecommendationIndex, 1);
    EXPECT_THAT(paint().texts(), Contains("‹ Înapoi la meci"));
    click(x, 140);
    EXPECT_EQ(view().FocusedPlayer, "") << x;
    EXPECT_EQ(view().RecommendationIndex, 1) << x;  // not paged
    EXPECT_THAT(paint().texts(), Contains("Build 2/3 · 12 analizate")) << x;
  }
}

TEST_F(PanelFaceTest, ProfilFooterOpensPairingLeftOf250AndQueuesASyncRightOfIt) {
  connect("ana.discord");
  app.handleMessage(msgDashboard, 0, 0);
  click(300, 40);  // "Profil"
  ASSERT_EQ(app.ui().currentTab, overlayTab::profile);
  ASSERT_FALSE(app.ui().showPair);
  EXPECT_EQ(shell.last("showControl 100"), "showControl 100 0");
  EXPECT_THAT(paint().texts(), Contains("Schimbă contul"));

  // The footer divides between x 249 and 250. The left part shows the pairing field and gives it
  // the keyboard focus without queuing anything; the right part queues one sync and leaves the
  // focus alone.
  click(249, 140);
  EXPECT_TRUE(app.ui().showPair);
  EXPECT_EQ(shell.last("setFocus"), "setFocus 100");
  EXPECT_EQ(shell.last("showControl 100"), "showControl 100 4");
  EXPECT_EQ(sync.commandQueue.size(), 0u);
  EXPECT_THAT(paint().texts(), Contains("Scrie /sync în Discord și introdu codul aici."));

  click(250, 140);
  EXPECT_EQ(sync.commandQueue.tryReceive(), "sync");
  EXPECT_EQ(shell.count("setFocus"), 1);

  // The view belongs to the pairing controls.
  win.clear();
  click(100, 100);
  EXPECT_EQ(win.count("invalidate"), 0);
  EXPECT_EQ(app.ui().currentTab, overlayTab::profile);
}

TEST_F(PanelFaceTest, TheRandomActionTakesTheFooterFrom229) {
  click(60, 40);  // "Campionat"
  // One unit left of the action: the tab stays and Random does not start.
  click(228, 140);
  EXPECT_EQ(app.ui().currentTab, overlayTab::championship);
  EXPECT_FALSE(tasks().random().randomSnapshot().first);
  click(229, 140);  // Random without an account: the pairing field instead
  EXPECT_EQ(app.ui().currentTab, overlayTab::profile);
  EXPECT_TRUE(app.ui().showPair);
}

// ---- item names under the pointer ---------------------------------------------------------

TEST_F(PanelFaceTest, ItemNamesUnderThePointerRepaintOnlyWhenTheyChange) {
  app.ui().currentTab = overlayTab::player;
  app.ui().buildPlayer = "bogdan";
  show(withMatches({{3089, 0, 3157}}));
  struct hoverCase {
    int X, Y;
    std::string Name;
    bool Repaint;
  };
  // Slots are 42 wide from x 12, on rows 88 to 115, so x 53 still belongs to slot 0, 54 begins
  // slot 1 and 96 begins slot 2. Three items end at 137. The moves run in order, and a repaint is
  // expected only where the name differs from the one before.
  for (const hoverCase& c : {hoverCase{20, 90, "Obiect #3089", true},
                             {53, 115, "Obiect #3089", false},  // the gap right of the icon is still its slot
                             {54, 88, "", true},                // an empty slot (id 0)
                             {96, 100, "Obiect #3157", true},
                             {137, 100, "Obiect #3157", false},
                             {138, 100, "", true},  // past the list
                             {12, 87, "", false},
                             {305, 100, "", false},
                             {11, 100, "", false},
                             {20, 116, "", false},
                             {12, 88, "Obiect #3089", true}}) {
    win.clear();
    move(c.X, c.Y);
    EXPECT_EQ(view().HoveredItem, c.Name) << c.X << "," << c.Y;
    EXPECT_EQ(win.count("invalidate"), c.Repaint ? 1 : 0) << c.X << "," << c.Y;
  }
  EXPECT_THAT(paint().lines(), Contains("text \"Obiect #3089\" (12, 136, 232, 16) left #969DAF small"));

  // Collapsed, nothing is under the pointer.
  click(270, 10);
  win.clear();
  // The point was over the first item while the panel was open. Collapsed, the move clears the old
  // name, and that change costs one repaint.
  move(20, 90);
  EXPECT_EQ(view().HoveredItem, "");
  EXPECT_EQ(win.count("invalidate"), 1);
}

TEST_F(PanelFaceTest, TheItemRowUnderThePointerFollowsTheView) {
  struct listCase {
    const char* Name;
    overlayTab Tab;
    int GameView;
    std::string Focus;
    int X;
    std::string Item;
  };
  // Each x picks a slot 42 wide, counted from 12: 54 is slot 1 and 180 is slot 4. Slot 4 holds the
  // namesake's 6655, because players of the same name have their items joined in one row.
  for (const listCase& c : {
           listCase{"the focused player's items", overlayTab::live, 0, "Ana", 54, "Obiect #1001"},
           {"and those of a namesake after them", overlayTab::live, 0, "Ana", 180, "Obiect #6655"},
           {"the shown build", overlayTab::live, 0, "", 54, "Obiect #2002"},
           {"no items on Scor", overlayTab::live, 1, "", 12, ""},
           {"none on a ranking", overlayTab::last10, 0, "", 12, ""},
       }) {
    app.ui().currentTab = c.Tab;
    overlayContent content = test::game();
    livePlayer namesake = test::onChampion("Ana", "CHAOS", "Lux", 0, 0, 0, {6655});
    content.Game->Players.push_back(namesake);
    content.Recommendations = test::recommendations({test::build({1001}, 1, 1), test::build({2001, 2002}, 1, 1)});
    content.Players = test::players(3);
    show(content);
    place(&panelView::GameView, c.GameView);
    place(&panelView::FocusedPlayer, c.Focus);
    // The second build is the one shown, so slot 1 gives its 2002 and not an item of the first
    // build.
    place(&panelView::RecommendationIndex, 1);
    place(&panelView::HoveredItem, "");
    move(c.X, 100);
    EXPECT_EQ(view().HoveredItem, c.Item) << c.Name;
  }
}

// ---- with the site simulator ------------------------------------------------------------

TEST_F(PanelFaceTest, RankingsAndChampionshipFromTheSite) {
  auto site = test::findSiteSim();
  QV_NEEDS(site, "the site simulator");
  // Puts the simulator's data back to its starting state, so changes made by other tests cannot
  // alter the board or the series expected here.
  ASSERT_TRUE(site->reset());
  overlayLoader loader = test::siteOnlyLoader(site->url());
  state s;
  s.Owner = "ana.discord";
  s.RiotName = "Ana";
  // The account is stored first and the message sent after it, because the panel reads the
  // dashboard when the message is handled.
  sync.ui.updateDashboard(true, s);
  app.handleMessage(msgDashboard, 0, 0);

  click(140, 40);  // "Last 10"
  // The click only makes the request; this turn does the loading on the test's own thread, so the
  // painting below has its content.
  ASSERT_TRUE(tasks().feed().turn(std::stop_token{}, loader, poster));
  auto dc = paint();
  // The seeded board: emil is not recently active, dana's activity is unknown (kept).
  EXPECT_THAT(dc.lines(), Contains("text \"ana.discord\" (57, 54, 158, 16) left #D3B77D small"));
  EXPECT_THAT(dc.lines(), Contains("text \"cezar\" (57, 70, 158, 16) left #E6E8EF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"70%\" (224, 54, 40, 16) left #969DAF small"));
  EXPECT_THAT(dc.texts(), Not(Contains("emil")));
  EXPECT_THAT(dc.texts(), Contains("1/1 · ultimele 10 / jucător"));
  EXPECT_TRUE(tasks().assets().isQueued("champion/Ahri"));
  EXPECT_FALSE(tasks().assets().isQueued("champion/Kai'Sa"));

  click(60, 40);  // "Campionat"
  ASSERT_TRUE(tasks().feed().turn(std::stop_token{}, loader, poster));
  dc = paint();
  EXPECT_THAT(dc.lines(), Contains("text \"BO3 #42\" (12, 53, 100, 16) left #969DAF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"1 — 0\" (112, 52, 96, 18) centre #D3B77D normal"));
  EXPECT_THAT(dc.lines(), Contains("text \"Flavia\" (165, 70, 143, 16) left #E6E8EF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"Random\" (229, 134, 79, 20) centre #D3B77D small"));

  // No new turn is needed: the strip is drawn from the series already loaded.
  app.ui().collapsed = true;
  EXPECT_THAT(paint().texts(), Contains("Campionat #42   ·   1 — 0"));
}

// ---- the sync journal ---------------------------------------------------------------------

// Profil's journal line opens the view; the pointer over a row puts its
// reason in the hint line; "Reîncearcă" queues the worker's command for that
// row's game only; the wheel and the arrows page; a tab leaves the view. At
// 96 and 144 DPI, with the pointer in device pixels.
TEST_F(PanelFaceTest, TheJournalFromProfilWithItsRetry) {
  // Both scales run on the same panel, so a round must end with the journal closed and its
  // commands taken from the queue, or the next one would start from the wrong state.
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    app.ui().uiScale = dpi;
    const auto at = [dpi](int v) { return scaled(v, dpi); };
    syncJournal journal;
    for (int i = 0; i < 7; ++i) {
      journalEntry e;
      e.GameID = std::to_string(7000 + i);
      // Game 0 is ignored, game 5 is waiting and the other five are sent, which gives the counts
      // line below. With five rows to a page, the waiting game is the first row of the second
      // page.
      e.Outcome = std::string(i == 0 ? kOutcomeIgnored : i == 5 ? kOutcomeWaiting : kOutcomeUploaded);
      e.Reason = i == 0 ? "Nu e joc al comunității." : i == 5 ? "Meciul este în desfășurare." : "";
      e.Champion = "Ahri";
      journal.Games.push_back(e);
    }
    sync.ui.setJournal(journal);
    connect("ana.discord");
    app.handleMessage(msgDashboard, 0, 0);
    click(at(300), at(40));  // "Profil"
    ASSERT_EQ(app.ui().currentTab, overlayTab::profile);
    ASSERT_FALSE(app.ui().showPair);
    EXPECT_THAT(paint().texts(), Contains("5 trimise · 1 ignorat · 1 în așteptare"));

    click(at(40), at(110));  // the journal's line
    ASSERT_TRUE(app.ui().journalOpen);
    auto dc = paint();
    EXPECT_THAT(dc.texts(), Contains("Jurnal de sincronizare · 1/2"));
    EXPECT_EQ(dc.findText("ignorat")->Colour, palette.JournalIgnored);

    // Rows are 16 high from y 54, so y 60 is row 0 and y 76, used below, is row 1.
    move(at(100), at(60));  // over the first row
    EXPECT_EQ(view().JournalHover, 0);
    EXPECT_THAT(paint().lines(), Contains(testing::HasSubstr("text \"Nu e joc al comunității.\" (" +
                                                            std::to_string(at(12)) + ", " + std::to_string(at(137)))));
    move(at(100), at(140));  // the footer: no row
    EXPECT_EQ(view().JournalHover, -1);

    // This is where the retry text stands on other rows. A sent game has none, so the click just
    // picks game 7001.
    click(at(290), at(76));  // a sent game's right end: picked, nothing asked
    EXPECT_THAT(queued(), testing::IsEmpty());
    EXPECT_EQ(view().JournalSelected, "7001");
    click(at(290), at(60));  // "Reîncearcă" on the ignored game
    EXPECT_THAT(queued(), testing::ElementsAre("retry:7000"));

    wheel(true);  // the second page: the waiting game first
    EXPECT_EQ(view().PageIndex, 1);
    wheel(true);
    EXPECT_EQ(view().PageIndex, 1);  // held at the last page
    click(at(300), at(60));
    // The earlier retry is no longer listed, because reading the queue empties it. The command
    // names 7005, so the row is counted from the start of the shown page.
    EXPECT_THAT(queued(), testing::ElementsAre("retry:7005"));
    click(at(260), at(140));  // "‹"
    EXPECT_EQ(view().PageIndex, 0);

    click(at(140), at(40));  // "Last 10" leaves the journal
    EXPECT_FALSE(app.ui().journalOpen);
    EXPECT_EQ(app.ui().currentTab, overlayTab::last10);
  }
}

}  // namespace
}  // namespace qv
