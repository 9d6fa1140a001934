// Window modes and docking, applied to a recording window on a fake desktop.
#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_folder.h"
#include "ui/appearance.h"
#include "overlay/fake_host.h"
#include "ui/fake_window.h"
#include "ui/window_modes.h"

namespace qv {
namespace {

using test::fakeWindow;

// ---- decision tables ----------------------------------------------------------

struct styleCase {
  // Doubles as the gtest parameter name through the lambda at the end of the suite, so it has to
  // be unique and made of letters, digits or underscores.
  const char* name;
  // A lock without overlay mode has no effect: NormalLockedIsStillNormal expects the same style as
  // Normal.
  bool overlay, locked;
  overlayTab tab;
  // On the expanded Profile tab of the overlay, either an open pairing field or a missing
  // connection changes the style. Collapsing cancels that effect, as OverlayProfileCollapsed shows
  // with both conditions present.
  bool showPair, connected, collapsed;
  // The whole mask is compared, so a stray extra bit fails the row too. Locked rows differ from
  // the plain overlay by 0x20 (0x080800A0 against 0x08080080), and the rows that need typing lack
  // 0x08000000.
  std::uint32_t style;
};

class StyleTable : public testing::TestWithParam<styleCase> {};

// One expected mask serves two functions: passThrough must agree with the wsExTransparent bit of
// the style. If the two drifted apart, the window's style and the program's idea of who receives
// clicks would differ.
TEST_P(StyleTable, ExtendedStyle) {
  const styleCase& c = GetParam();
  uiState ui;
  ui.overlayMode = c.overlay;
  ui.overlayLocked = c.locked;
  ui.currentTab = c.tab;
  ui.showPair = c.showPair;
  ui.collapsed = c.collapsed;
  EXPECT_EQ(extendedStyle(ui, c.connected), c.style);
  EXPECT_EQ(passThrough(ui, c.connected), (c.style & wsExTransparent) != 0);
}

// The two locked Profile rows differ only in the connection. Unpaired, the lock must not let
// clicks through, because the pairing controls need them; paired, the lock acts as on the other
// tabs.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyleTable,
    testing::Values(
        styleCase{"Normal", false, false, overlayTab::live, false, true, false, 0x00040000},
        styleCase{"NormalLockedIsStillNormal", false, true, overlayTab::live, false, true, false, 0x00040000},
        styleCase{"Overlay", true, false, overlayTab::live, false, true, false, 0x08080080},
        styleCase{"OverlayProfileWithField", true, false, overlayTab::profile, true, true, false, 0x00080080},
        styleCase{"OverlayProfileUnpaired", true, false, overlayTab::profile, false, false, false, 0x00080080},
        styleCase{"OverlayProfilePairedFieldClosed", true, false, overlayTab::profile, false, true, false, 0x08080080},
        styleCase{"OverlayProfileCollapsed", true, false, overlayTab::profile, true, false, true, 0x08080080},
        styleCase{"LockedPassesClicksThrough", true, true, overlayTab::last10, false, true, false, 0x080800A0},
        styleCase{"LockedUnpairedProfileNeverPassesThrough", true, true, overlayTab::profile, false, false, false, 0x00080080},
        styleCase{"LockedPairedProfilePassesThrough", true, true, overlayTab::profile, false, true, false, 0x080800A0}),
    [](const auto& info) { return std::string(info.param.name); });

struct sizeCase {
  const char* name;
  bool overlay, web, collapsed;
  // Goes into ui.uiScale, where 96 means unscaled. Both dimensions grow by dpi / 96, so 320 x 154
  // at 144 becomes 480 x 231.
  int dpi;
  panelDims size;
};

class SizeTable : public testing::TestWithParam<sizeCase> {};

// The web flag alone does not widen the panel. The 560 width needs overlay mode as well, and the
// wide panel has its own heights, 112 expanded and 44 collapsed, instead of 154 and 64.
TEST_P(SizeTable, PanelSize) {
  const sizeCase& c = GetParam();
  uiState ui;
  ui.overlayMode = c.overlay;
  ui.webActive = c.web;
  ui.collapsed = c.collapsed;
  ui.uiScale = c.dpi;
  EXPECT_EQ(scaledPanelSize(ui), c.size);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeTable,
                         testing::Values(sizeCase{"Expanded", false, false, false, 96, {320, 154}},
                                         sizeCase{"Collapsed", true, false, true, 96, {320, 64}},
                                         sizeCase{"WideOverlay", true, true, false, 96, {560, 112}},
                                         sizeCase{"WideCollapsed", true, true, true, 96, {560, 44}},
                                         sizeCase{"WebInNormalModeIsNotWide", false, true, false, 96, {320, 154}},
                                         sizeCase{"Expanded144Dpi", false, false, false, 144, {480, 231}},
                                         sizeCase{"Collapsed120Dpi", false, false, true, 120, {400, 80}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The step depends on ranges rather than exact matches, so a stored value outside the cycle still
// joins it. Above 80 percent the next step is 75, from 61 to 80 it is 60, and at 60 or below it
// starts again at 90. The pairs 81/80 and 61/60 pin both borders after the round trip through an
// alpha byte.
TEST(OpacityStep, CyclesNinetySeventyFiveSixty) {
  EXPECT_EQ(nextOpacityStep(alphaFromPercent(90)), 75);
  EXPECT_EQ(nextOpacityStep(alphaFromPercent(75)), 60);
  EXPECT_EQ(nextOpacityStep(alphaFromPercent(60)), 90);
  EXPECT_EQ(nextOpacityStep(alphaFromPercent(50)), 90);
  EXPECT_EQ(nextOpacityStep(alphaFromPercent(100)), 75);
  EXPECT_EQ(nextOpacityStep(alphaFromPercent(81)), 75);
  EXPECT_EQ(nextOpacityStep(alphaFromPercent(80)), 60);
  EXPECT_EQ(nextOpacityStep(alphaFromPercent(61)), 60);
}

// Docking centres the width on the monitor and uses its top edge: (1920 - 320) / 2 = 800. On a
// monitor starting at 1920 the offset is added to its left edge, 1920 + (2560 - 320) / 2 = 3040.
// For the odd width 1281 the offset 480.5 is cut to 480 before the negative edge is added, giving
// -801; halving the sum of the edges would give -800.
TEST(Docking, Arithmetic) {
  EXPECT_EQ(dockPosition({0, 0, 1920, 1080}, 320), (point{800, 0}));
  EXPECT_EQ(dockPosition({0, 0, 1920, 1080}, 560), (point{680, 0}));
  EXPECT_EQ(dockPosition({1920, 0, 4480, 1440}, 320), (point{3040, 0}));
  // A monitor left of the primary one: truncation toward zero.
  EXPECT_EQ(dockPosition({-1281, -200, 0, 824}, 320), (point{-1281 + 480, -200}));
  // The limits leave room for the whole window: the largest left is 1920 - 320 = 1600 and the
  // largest top is 1040 - 154 = 886. Each axis is clamped on its own, so a valid coordinate
  // survives a bad one.
  const rect work{0, 0, 1920, 1040};
  EXPECT_EQ(clampIntoWork({1800, 100}, work, 320, 154), (point{1600, 100}));
  EXPECT_EQ(clampIntoWork({100, -30}, work, 320, 154), (point{100, 0}));
  EXPECT_EQ(clampIntoWork({-400, 1000}, work, 320, 154), (point{0, 886}));
}

// ---- operations ---------------------------------------------------------------

class WindowModesTest : public testing::Test {
 protected:
  // Most operations need a window handle to act on. NothingHappensWithoutAWindow sets it back to 0
  // to cover the other case.
  WindowModesTest() { ui.mainWindow = fakeWindow::kMain; }

  std::string appearanceFile() const { return readFile(dir.file("appearance.json")).value_or("<none>"); }

  test::tempFolder dir;
  uiState ui;
  fakeWindow win;
  test::fakeModeHost host;
  // Declared last because it is built from the four members above, and members are constructed in
  // declaration order. It works on the same ui object the tests change, so a test can set a field
  // directly and then call an operation.
  windowModes modes{ui, win, host, dir.file("appearance.json")};
};

TEST_F(WindowModesTest, ShowingTheNormalWindowActivatesIt) {
  // Comparing the complete call list fixes the order as well: style, stacking, size and rounded
  // region are applied before the window appears, and the redraw comes last. The region is one
  // pixel larger than the panel in each direction, 321 x 155 for 320 x 154.
  modes.showSurface(true);
  EXPECT_TRUE(ui.surfaceVisible);
  EXPECT_EQ(win.calls, (std::vector<std::string>{
                           "setExStyle 0x00040000",
                           "setWindowPos notopmost 0 0 0 0 0x33",
                           "setWindowPos none 0 0 320 154 0x16",
                           "setRoundRegion 321 155 8",
                           "showWindow 9",
                           "setForeground",
                           "redrawWindow 0x185",
                       }));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"layoutSurfaceControls", "syncWebUI", "requestOverlay"}));
}

// The argument of showSurface picks both the show command, 4 instead of 9, and whether the
// foreground is requested. Both matter, since either one could take the focus from another
// program.
TEST_F(WindowModesTest, ShowingWithoutActivation) {
  modes.showSurface(false);
  EXPECT_EQ(win.last("showWindow"), "showWindow 4");
  EXPECT_EQ(win.count("setForeground"), 0);
}

// The extra pixel of the region is added after scaling: 480 + 1 and 231 + 1. The corner value
// scales too, from 8 to 12.
TEST_F(WindowModesTest, RegionAndSizeAt144Dpi) {
  ui.uiScale = 144;
  modes.showSurface(true);
  EXPECT_EQ(win.last("setWindowPos none 0 0"), "setWindowPos none 0 0 480 231 0x16");
  EXPECT_EQ(win.last("setRoundRegion"), "setRoundRegion 481 232 12");
}

// The window keeps its style while only its height changes, so repaints resize without setting the
// style again. The third repaint finds size and style unchanged and merely invalidates, which is
// why three invalidations stand against two size calls.
TEST_F(WindowModesTest, CollapsingTwiceReturnsWithoutReapplyingTheStyle) {
  modes.showSurface(true);
  win.clear();
  ui.collapsed = true;
  modes.overlayRepaint();
  EXPECT_EQ(win.last("setWindowPos none 0 0"), "setWindowPos none 0 0 320 64 0x16");
  ui.collapsed = false;
  modes.overlayRepaint();
  EXPECT_EQ(win.last("setWindowPos none 0 0"), "setWindowPos none 0 0 320 154 0x16");
  modes.overlayRepaint();  // nothing changed: no size, no style
  EXPECT_EQ(win.count("setWindowPos none 0 0"), 2);
  EXPECT_EQ(win.count("setExStyle"), 0);
  EXPECT_EQ(win.count("invalidate"), 3);
}

// The mode is still recorded in ui although no window call is made, so the choice is in place for
// a window that is shown later.
TEST_F(WindowModesTest, NothingHappensWithoutAWindow) {
  ui.mainWindow = 0;
  modes.overlayRepaint();
  modes.setOverlayMode(true);
  EXPECT_TRUE(win.calls.empty());
  EXPECT_TRUE(ui.overlayMode);
}

// The style is set before the alpha, since a layered window needs its layered bit before an alpha
// can apply. The value 230 is 90 percent of 255, rounded.
TEST_F(WindowModesTest, OverlayModeDocksAtTheTopCentreAndIsSaved) {
  modes.showSurface(true);
  win.clear();
  modes.setOverlayMode(true);
  EXPECT_TRUE(ui.overlayMode);
  EXPECT_EQ(win.calls.front(), "setExStyle 0x08080080");
  EXPECT_EQ(win.calls[1], "setLayeredAlpha 230");
  EXPECT_EQ(win.calls[2], "setWindowPos topmost 0 0 0 0 0x33");
  EXPECT_EQ(win.window, (rect{800, 0, 1120, 154}));
  // The file holds the percentage rather than the alpha byte, and entering the mode saves both
  // settings together.
  EXPECT_EQ(appearanceFile(), R"({"opacity":90,"overlay":true})");

  // Docked: further repaints do not move it.
  const int moves = win.count("setWindowPos none");
  // A repaint must not issue a move when the window already stands at its dock position, so the
  // count taken before stays the same after two more.
  modes.overlayRepaint();
  modes.overlayRepaint();
  EXPECT_EQ(win.count("setWindowPos none"), moves);
}

// The wide size has to be known when the position is computed: (1920 - 560) / 2 = 680, and 680 +
// 560 = 1240. Centring with the width 320 would start at 800 and sit off centre.
TEST_F(WindowModesTest, WebOverlayDocksWider) {
  ui.webActive = true;
  modes.showSurface(true);
  modes.setOverlayMode(true);
  EXPECT_EQ(win.window, (rect{680, 0, 1240, 112}));
}

// The monitor comes from the foreground window, here the game, and not from the overlay's own
// place on the first monitor.
TEST_F(WindowModesTest, DocksOnTheMonitorOfTheGame) {
  const monitorHandle second = win.addMonitor({1920, 0, 4480, 1440}, {1920, 0, 4480, 1400});
  constexpr windowHandle game = 0x2000;
  win.windowMonitor[game] = second;
  win.foreground = game;
  modes.showSurface(true);
  modes.setOverlayMode(true);
  EXPECT_EQ(win.window.Left, 3040);
  EXPECT_EQ(win.window.Top, 0);
}

// The dock monitor is chosen again when a hidden overlay is shown, so it goes from 800 on the
// first monitor to 3040 on the second. In overlay mode the toggle also shows the window without
// activation, leaving the foreground with the game.
TEST_F(WindowModesTest, ShowingTheOverlayDocksOnTheCurrentForegroundMonitor) {
  const monitorHandle second = win.addMonitor({1920, 0, 4480, 1440}, {1920, 0, 4480, 1400});
  ui.overlayMode = true;
  ui.trayReady = true;
  modes.showSurface(false);
  EXPECT_EQ(win.window.Left, 800);
  modes.hideToTray();
  // The game moved to the second monitor; the shortcut brings the overlay there.
  constexpr windowHandle game = 0x2000;
  win.windowMonitor[game] = second;
  win.foreground = game;
  modes.toggleOverlay();
  EXPECT_EQ(win.window.Left, 3040);
  EXPECT_EQ(win.last("showWindow"), "showWindow 4");
  EXPECT_EQ(win.count("setForeground"), 0);
}

// With no foreground window the monitor under the program's window is used. Its left edge at 2500
// lies within 1920 to 4480, so docking gives 3040.
TEST_F(WindowModesTest, WithoutAForegroundWindowTheProgramsOwnDecides) {
  win.addMonitor({1920, 0, 4480, 1440}, {1920, 0, 4480, 1400});
  win.foreground = 0;
  win.window = {2500, 300, 2820, 454};
  modes.setOverlayMode(true);
  EXPECT_EQ(win.window.Left, 3040);
}

// Anchoring alone keeps the remembered monitor, so a change of foreground window does not make the
// overlay jump. After a display change forgetDockMonitor has to come first; only then does
// anchorOverlay ask for the foreground window's monitor again.
TEST_F(WindowModesTest, ADisplayChangeRedocksOnTheForegroundMonitor) {
  modes.setOverlayMode(true);
  ASSERT_EQ(win.window.Left, 800);
  const monitorHandle second = win.addMonitor({1920, 0, 4480, 1440}, {1920, 0, 4480, 1400});
  constexpr windowHandle game = 0x2000;
  win.windowMonitor[game] = second;
  win.foreground = game;
  modes.anchorOverlay();  // still the remembered monitor
  EXPECT_EQ(win.window.Left, 800);
  modes.forgetDockMonitor();
  modes.anchorOverlay();
  EXPECT_EQ(win.window.Left, 3040);
}

// The remembered handle no longer names a monitor, and the game is still mapped to it. The overlay
// must then dock by what remains, at (1920 - 320) / 2 = 800.
TEST_F(WindowModesTest, AVanishedMonitorFallsBackToTheNearest) {
  const monitorHandle second = win.addMonitor({1920, 0, 4480, 1440}, {1920, 0, 4480, 1400});
  constexpr windowHandle game = 0x2000;
  win.windowMonitor[game] = second;
  win.foreground = game;
  modes.setOverlayMode(true);
  ASSERT_EQ(win.window.Left, 3040);
  win.monitors.erase(second);
  win.window = {100, 0, 420, 154};  // Windows moved it onto the remaining monitor
  modes.anchorOverlay();
  EXPECT_EQ(win.window.Left, 800);
}

// The position from before docking is remembered and clamped on the way back. The window stood at
// 1800 and reached to 2120, past the right edge at 1920, so it returns at 1600 with its top of 100
// unchanged.
TEST_F(WindowModesTest, LeavingOverlayModeRestoresTheNormalPositionInsideTheWorkArea) {
  win.window = {1800, 100, 2120, 254};
  modes.showSurface(true);
  modes.setOverlayMode(true);
  EXPECT_EQ(win.window.Left, 800);
  modes.setOverlayMode(false);
  EXPECT_EQ(win.window, (rect{1600, 100, 1920, 254}));
  EXPECT_EQ(win.last("setExStyle"), "setExStyle 0x00040000");
  EXPECT_EQ(win.last("setWindowPos notopmost"), "setWindowPos notopmost 0 0 0 0 0x33");
  EXPECT_EQ(appearanceFile(), R"({"opacity":90,"overlay":false})");
}

// Only the top is corrected, from -60 to 0; the left edge of 300 was already inside and is kept.
TEST_F(WindowModesTest, APositionAboveTheWorkAreaIsRestoredAtItsTop) {
  win.window = {300, -60, 620, 94};
  modes.setOverlayMode(true);
  modes.setOverlayMode(false);
  EXPECT_EQ(win.window.Left, 300);
  EXPECT_EQ(win.window.Top, 0);
}

// With no monitor there is no work area to clamp against. The remembered 1800 is used unchanged,
// where the clamp would have given 1600.
TEST_F(WindowModesTest, RestoringWithoutMonitorInformationUsesThePositionAsItWas) {
  win.window = {1800, 100, 2120, 254};
  modes.setOverlayMode(true);
  win.monitors.clear();
  modes.setOverlayMode(false);
  EXPECT_EQ(win.window.Left, 1800);
}

// No switch into overlay mode happens here, so the first show has to remember the place before it
// docks. Were the second show to remember again, it would store the docked top of 0 and lose 463.
TEST_F(WindowModesTest, StartedInOverlayModeRestoresWhereItWasFirstShown) {
  ui.overlayMode = true;
  win.window = {800, 463, 1120, 617};  // centred at creation
  modes.showSurface(true);
  EXPECT_EQ(win.window.Top, 0);
  modes.showSurface(true);  // a second show keeps the first remembered place
  modes.setOverlayMode(false);
  EXPECT_EQ(win.window, (rect{800, 463, 1120, 617}));
}

// Each step updates ui, the window and the file together, and the web page is told once per step.
// The bytes are rounded percentages of 255: 75 gives 191.25 and so 191, 60 gives 153, and 90 gives
// 229.5 and so 230.
TEST_F(WindowModesTest, OpacityCyclesAndIsSaved) {
  modes.setOverlayMode(true);
  win.clear();
  modes.cycleOverlayOpacity();
  EXPECT_EQ(ui.overlayAlpha, 191);
  EXPECT_EQ(win.alpha, 191);
  EXPECT_EQ(appearanceFile(), R"({"opacity":75,"overlay":true})");
  modes.cycleOverlayOpacity();
  EXPECT_EQ(ui.overlayAlpha, 153);
  EXPECT_EQ(appearanceFile(), R"({"opacity":60,"overlay":true})");
  modes.cycleOverlayOpacity();
  EXPECT_EQ(ui.overlayAlpha, 230);
  EXPECT_EQ(appearanceFile(), R"({"opacity":90,"overlay":true})");
  EXPECT_EQ(win.calls, (std::vector<std::string>{"setLayeredAlpha 191", "setLayeredAlpha 153", "setLayeredAlpha 230"}));
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "publishWebState"), 3);
}

// 50 is accepted as a stored opacity but is not a step of the cycle, so the next step restarts at
// 90, or alpha 230.
TEST_F(WindowModesTest, OpacityFromFiftyGoesToNinety) {
  ui.overlayAlpha = alphaFromPercent(50);
  modes.setOverlayMode(true);
  modes.cycleOverlayOpacity();
  EXPECT_EQ(ui.overlayAlpha, 230);
}

TEST_F(WindowModesTest, OpacityCycleDoesNothingInNormalMode) {
  modes.cycleOverlayOpacity();
  EXPECT_EQ(ui.overlayAlpha, 230);
  EXPECT_TRUE(win.calls.empty());
  EXPECT_EQ(appearanceFile(), "<none>");
}

// The second argument decides about saving, while the mode decides whether the window is touched.
// The value stays in ui, and switching to overlay mode later both applies and saves it.
TEST_F(WindowModesTest, OpacityInNormalModeIsStoredForLater) {
  modes.setOverlayOpacity(75, false);
  EXPECT_EQ(ui.overlayAlpha, 191);
  EXPECT_EQ(win.count("setLayeredAlpha"), 0);
  EXPECT_EQ(appearanceFile(), "<none>");  // a preview is not saved
  modes.setOverlayMode(true);
  EXPECT_EQ(win.last("setLayeredAlpha"), "setLayeredAlpha 191");
  EXPECT_EQ(appearanceFile(), R"({"opacity":75,"overlay":true})");
}

// Values out of range are dropped, not clamped: 49 does not become 50, nor 101 become 100, even
// though saving was asked for.
TEST_F(WindowModesTest, OpacityOutsideTheRangeIsIgnored) {
  modes.setOverlayMode(true);
  win.clear();
  modes.setOverlayOpacity(49, true);
  modes.setOverlayOpacity(101, true);
  EXPECT_EQ(ui.overlayAlpha, 230);
  EXPECT_TRUE(win.calls.empty());
}

// The window is asked first, and the new value is kept only if that works. Otherwise ui and the
// file would claim 75 percent while the window still shows 90; the user gets a status text
// instead.
TEST_F(WindowModesTest, AFailedAlphaKeepsTheOldOpacity) {
  modes.setOverlayMode(true);
  win.alphaWorks = false;
  modes.cycleOverlayOpacity();
  EXPECT_EQ(ui.overlayAlpha, 230);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{kOpacityFailedText}));
  EXPECT_EQ(appearanceFile(), R"({"opacity":90,"overlay":true})");
}

TEST_F(WindowModesTest, AnUnsavedSettingStaysInEffect) {
  // An ordinary file stands where the path needs a folder, so saving below it must fail. A second
  // windowModes is needed because the path is given at construction; it shares ui, win and host
  // with the fixture.
  ASSERT_TRUE(writeFileAtomic(dir.file("blocker"), "x"));
  windowModes blocked{ui, win, host, dir.file("blocker/appearance.json")};
  blocked.setOverlayMode(true);
  EXPECT_TRUE(ui.overlayMode);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{kAppearanceNotSavedText}));
}

// Without a tray icon a hidden window would have no icon to bring it back, so the request turns
// into a show. With the icon, hiding is a single window call, and the host is told afterwards to
// refresh the overlay and the web view.
TEST_F(WindowModesTest, HidingNeedsTheTrayIcon) {
  modes.showSurface(true);
  win.clear();
  host.calls.clear();
  modes.hideToTray();  // no icon: shown instead
  EXPECT_TRUE(ui.surfaceVisible);
  EXPECT_EQ(win.last("showWindow"), "showWindow 9");

  ui.trayReady = true;
  win.clear();
  host.calls.clear();
  modes.hideToTray();
  EXPECT_FALSE(ui.surfaceVisible);
  EXPECT_EQ(win.calls, (std::vector<std::string>{"showWindow 0"}));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"requestOverlay", "syncWebUI"}));
}

// The toggle goes by ui.surfaceVisible. trayReady must be set first, or the hiding half would show
// the window again.
TEST_F(WindowModesTest, ToggleHidesAVisibleWindowAndShowsAHiddenOne) {
  ui.trayReady = true;
  modes.showSurface(true);
  modes.toggleOverlay();
  EXPECT_FALSE(ui.surfaceVisible);
  modes.toggleOverlay();
  EXPECT_TRUE(ui.surfaceVisible);
  EXPECT_EQ(win.last("showWindow"), "showWindow 9");  // normal mode activates
}

// In normal mode the lock is refused outright, so it cannot be set unnoticed and take effect on a
// later switch to the overlay. Once in the overlay it adds 0x20 to 0x08080080.
TEST_F(WindowModesTest, LockOnlyInOverlayMode) {
  modes.showSurface(true);
  win.clear();
  modes.toggleOverlayLock();
  EXPECT_FALSE(ui.overlayLocked);
  EXPECT_TRUE(win.calls.empty());

  modes.setOverlayMode(true);
  modes.toggleOverlayLock();
  EXPECT_TRUE(ui.overlayLocked);
  EXPECT_EQ(win.exStyle, 0x080800A0u);
  EXPECT_TRUE(modes.overlayPassThrough());
}

// Unlocking means the user wants to reach the overlay, so a hidden one is shown as well. The 0x20
// bit is gone again, while the window still appears without taking the focus.
TEST_F(WindowModesTest, UnlockingAHiddenOverlayShowsItWithoutActivation) {
  ui.trayReady = true;
  modes.showSurface(true);
  modes.setOverlayMode(true);
  modes.toggleOverlayLock();
  modes.hideToTray();
  win.clear();
  modes.toggleOverlayLock();
  EXPECT_FALSE(ui.overlayLocked);
  EXPECT_TRUE(ui.surfaceVisible);
  EXPECT_EQ(win.last("showWindow"), "showWindow 4");
  EXPECT_EQ(win.count("setForeground"), 0);
  EXPECT_EQ(win.exStyle, 0x08080080u);
}

// The lock stays set all along; only its effect is suspended while the pairing field is in use.
// Once connected with the field closed, the next repaint brings back click-through without a
// second toggle.
TEST_F(WindowModesTest, TheProfilePageTakesTheKeyboardWhileUnpaired) {
  modes.setOverlayMode(true);
  modes.toggleOverlayLock();
  ui.currentTab = overlayTab::profile;
  ui.showPair = true;
  modes.overlayRepaint();
  EXPECT_EQ(win.exStyle, 0x00080080u);
  EXPECT_FALSE(modes.overlayPassThrough());
  host.isConnected = true;
  ui.showPair = false;
  modes.overlayRepaint();
  EXPECT_EQ(win.exStyle, 0x080800A0u);
}

// A refused registration does not stop the second one, and closing unregisters both ids without
// regard to which succeeded. 0x4F and 0x53 are the key codes of the letters O and S.
TEST_F(WindowModesTest, ShortcutsAreRegisteredForTheThreadAndRemoved) {
  win.hotkeyTaken[1] = true;  // another program holds Ctrl+Shift+O: no message
  modes.registerOverlayShortcuts();
  modes.closeOverlay();
  EXPECT_EQ(win.calls, (std::vector<std::string>{"registerHotKey 1 0x4006 0x4F", "registerHotKey 2 0x4006 0x53",
                                                 "unregisterHotKey 1", "unregisterHotKey 2"}));
  EXPECT_TRUE(host.statuses.empty());
}

}  // namespace
}  // namespace qv
