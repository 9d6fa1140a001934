// The window procedure's table, the commands and the tray actions, driven
// through the controller with recording fakes behind the seams.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/files.h"
#include "base/log.h"
#include "base/window_messages.h"
#include "panel/scene.h"
#include "shell/tray.h"
#include "support/ui_rig.h"
#include "ui/layout.h"

namespace qv {
namespace {

using test::fakeWindow;
using test::packPoint;

// A point inside a layout rectangle: its centre.
point centre(const rect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The fixture is itself the rig, so tests call send(), ui() and queued() without an object name.
// GoogleTest builds a new fixture for each test, so no window state carries over from one test to
// the next.
class ControllerTest : public testing::Test, public test::uiRig {
 protected:
  // The address given here is the one cmdOpenSite must hand to shellOpen in CommandTable.
  ControllerTest() : uiRig("https://site.example") {
    ui().mainWindow = fakeWindow::kMain;
    // The TaskbarCreated message has no fixed number, so the tests pick one. 0xC0DF, one above it,
    // serves as a foreign message in MessagesLeftToWindows.
    app.setTaskbarCreatedMessage(0xC0DE);
  }
};

// Percent becomes alpha on a scale of 255, rounded to the nearest number: 75% is 191.25 and gives
// 191, 50% is 127.5 and gives 128. Truncating would make the last one 127.
TEST_F(ControllerTest, AppearanceBecomesTheStartingState) {
  app.applyAppearance({75, true});
  EXPECT_EQ(ui().overlayAlpha, 191);
  EXPECT_TRUE(ui().overlayMode);
  app.applyAppearance({100, false});
  EXPECT_EQ(ui().overlayAlpha, 255);
  app.applyAppearance({50, false});
  EXPECT_EQ(ui().overlayAlpha, 128);
}

// ---- commands -------------------------------------------------------------------

TEST_F(ControllerTest, PairWithAnEmptyFieldAsksForTheCode) {
  // Blanks and a tab count as empty. The field must also be left as it is, hence no setControlText
  // call below.
  shell.texts[idCodeEdit] = "  \t ";
  EXPECT_EQ(send(wmCommand, cmdPair), 0);
  EXPECT_EQ(sync.ui.statusText(), kEnterCodeText);
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(shell.count("setControlText"), 0);
}

TEST_F(ControllerTest, PairQueuesTheTrimmedCodeAndEmptiesTheField) {
  shell.texts[idCodeEdit] = "  A7A0-0000-0001 ";
  send(wmCommand, cmdPair);
  // queued() takes the waiting commands out as it returns them, so a second call shows only what
  // was queued since.
  EXPECT_EQ(queued(), (std::vector<std::string>{"pair:A7A0-0000-0001"}));
  EXPECT_EQ(shell.texts[idCodeEdit], "");
  EXPECT_EQ(sync.ui.statusText(), kCheckingText);
}

// A WM_COMMAND carries the command id in the low 16 bits of its first parameter. With 0x0300 in
// the high word the id must still read as cmdSync.
TEST_F(ControllerTest, TheHighWordOfTheCommandIsIgnored) {
  send(wmCommand, (0x0300u << 16) | cmdSync);  // a notification code from a control
  EXPECT_EQ(queued(), (std::vector<std::string>{"sync"}));
}

// The queue holds four commands. The hotkey fills it and the menu command is the one refused, so
// both routes share one limit, and the user is told through the status text.
TEST_F(ControllerTest, AFifthWaitingCommandIsDropped) {
  for (int i = 0; i < 4; ++i) app.hotkey(hotkeySync);
  EXPECT_EQ(sync.ui.statusText(), kCheckingText);
  send(wmCommand, cmdSync);
  EXPECT_EQ(sync.ui.statusText(), kQueueFullText);
  EXPECT_EQ(queued().size(), 4u);
}

// The steps run on one window and build on each other: each expectation starts from the visibility
// and mode left by the step before, so reordering them changes what is tested.
TEST_F(ControllerTest, CommandTable) {
  ui().trayReady = true;

  send(wmCommand, cmdShow);
  EXPECT_TRUE(ui().surfaceVisible);
  EXPECT_EQ(win.last("showWindow"), "showWindow 9");

  send(wmCommand, cmdHideToTray);
  EXPECT_FALSE(ui().surfaceVisible);
  // Shown again first; otherwise the second hide command would pass on the state left by the
  // first.
  send(wmCommand, cmdShow);
  send(wmCommand, cmdHideToTrayAlt);
  EXPECT_FALSE(ui().surfaceVisible);

  send(wmCommand, cmdToggleOverlay);
  EXPECT_TRUE(ui().surfaceVisible);
  send(wmCommand, cmdToggleOverlay);
  EXPECT_FALSE(ui().surfaceVisible);

  send(wmCommand, cmdOpenSite);
  EXPECT_EQ(shell.last("shellOpen"), "shellOpen https://site.example");

  // The lock belongs to overlay mode. The same command is sent before and after switching the mode
  // on, and takes effect only the second time.
  send(wmCommand, cmdOverlayLock);  // normal mode: nothing
  EXPECT_FALSE(ui().overlayLocked);
  send(wmCommand, cmdOverlayMode);
  EXPECT_TRUE(ui().overlayMode);
  send(wmCommand, cmdOverlayLock);
  EXPECT_TRUE(ui().overlayLocked);
  send(wmCommand, cmdOverlayOpacity);
  EXPECT_EQ(ui().overlayAlpha, 191);
  // The saved opacity is the percentage, 75, not the alpha of 191. Overlay is true because the
  // mode is still on when the opacity command saves.
  EXPECT_EQ(readFile(dir.file("appearance.json")).value(), R"({"opacity":75,"overlay":true})");
  send(wmCommand, cmdOverlayMode);
  EXPECT_FALSE(ui().overlayMode);

  const auto before = win.calls.size();
  EXPECT_EQ(send(wmCommand, 999), 0);  // unknown ids do nothing
  EXPECT_EQ(win.calls.size(), before);

  // Still zero here, so none of the commands above, hiding included, ended the program.
  EXPECT_EQ(shell.count("destroyWindow"), 0);
  send(wmCommand, cmdQuit);
  EXPECT_EQ(shell.count("destroyWindow"), 1);
}

// The account is connected before the dashboard message, so the field starts closed and the first
// toggle is an opening one.
TEST_F(ControllerTest, TogglingThePairingFieldFocusesItWhenOpened) {
  connect("Ana");
  send(msgDashboard);
  ASSERT_FALSE(ui().showPair);
  send(wmCommand, cmdTogglePair);
  EXPECT_TRUE(ui().showPair);  // same account: the opened field stays open
  EXPECT_EQ(shell.last("setFocus"), "setFocus 100");
  send(wmCommand, cmdTogglePair);
  EXPECT_FALSE(ui().showPair);
  // Still one call: closing the field does not move the focus.
  EXPECT_EQ(shell.count("setFocus"), 1);
}

// ---- dashboard ------------------------------------------------------------------

TEST_F(ControllerTest, AnUnpairedStartOpensTheProfilePageWithTheField) {
  ui().surfaceVisible = true;
  send(msgDashboard);
  EXPECT_EQ(ui().currentTab, overlayTab::profile);
  EXPECT_TRUE(ui().showPair);
  // Left, top, width and height. ControlsAt144Dpi expects the same rectangle for control 100 at
  // one and a half times the size.
  EXPECT_EQ(shell.last("moveControl 100"), "moveControl 100 12 95 215 24");
  EXPECT_EQ(shell.last("moveControl 101"), "moveControl 101 235 95 73 24");
  // The last number is the show command: 4 for a control on show, 0 for a hidden one, as
  // hiddenAfter reads it further down.
  EXPECT_EQ(shell.last("showControl 100"), "showControl 100 4");
  EXPECT_EQ(shell.last("showControl 101"), "showControl 101 4");
  // The feed is asked for the Profil tab's data, for the surface on show.
  EXPECT_EQ(tasks().feed().currentRequest().Tab, overlayTab::profile);
  EXPECT_TRUE(tasks().feed().currentRequest().Visible);
  EXPECT_EQ(win.last("invalidate"), "invalidate");
}

// Paired at the first dashboard message, the window opens on the live tab. When the account is
// gone at the second, the pairing field opens but the user's tab stays where it is.
TEST_F(ControllerTest, OnlyTheFirstDashboardPicksTheTab) {
  connect("Ana");
  send(msgDashboard);
  EXPECT_EQ(ui().currentTab, overlayTab::live);
  sync.ui.updateDashboard(false, state{});
  send(msgDashboard);
  EXPECT_EQ(ui().currentTab, overlayTab::live);
  EXPECT_TRUE(ui().showPair);
}

TEST_F(ControllerTest, AnotherAccountClosesTheOpenedField) {
  connect("Ana");
  send(msgDashboard);
  send(wmCommand, cmdTogglePair);
  ASSERT_TRUE(ui().showPair);
  // A repeat with the same account must not close a field the user has just opened; only a change
  // of account does.
  send(msgDashboard);
  EXPECT_TRUE(ui().showPair);
  connect("Bogdan");
  send(msgDashboard);
  EXPECT_FALSE(ui().showPair);
}

// The first message finds no account, which opens the Profil tab with the field. Pairing then
// closes the field without leaving that tab.
TEST_F(ControllerTest, PairedClosesTheField) {
  send(msgDashboard);
  connect("Ana");
  send(msgPaired);
  EXPECT_FALSE(ui().showPair);
  EXPECT_EQ(ui().currentTab, overlayTab::profile);
}

TEST_F(ControllerTest, ControlsHideWhereverTheFieldIsNotOffered) {
  ui().surfaceVisible = true;
  send(msgDashboard);
  // Both controls must be offered at the start, or the hidden results below would prove nothing
  // about the flag being changed.
  ASSERT_EQ(shell.last("showControl 100"), "showControl 100 4");
  // Applies one change, repaints, and reads the last show command of both controls. The result is
  // taken before the four flags are put back, so each case starts from an expanded, visible,
  // native Profil tab.
  const auto hiddenAfter = [&](auto change) {
    change();
    app.modes().overlayRepaint();
    const bool hidden = shell.last("showControl 100") == "showControl 100 0" &&
                        shell.last("showControl 101") == "showControl 101 0";
    ui().surfaceVisible = true;
    ui().collapsed = false;
    ui().currentTab = overlayTab::profile;
    ui().webActive = false;
    return hidden;
  };
  EXPECT_TRUE(hiddenAfter([&] { ui().collapsed = true; }));
  EXPECT_TRUE(hiddenAfter([&] { ui().currentTab = overlayTab::overall; }));
  EXPECT_TRUE(hiddenAfter([&] { ui().surfaceVisible = false; }));
  EXPECT_TRUE(hiddenAfter([&] { ui().webActive = true; }));
  // No change at all: the controls come back, which shows that the cases above were hidden by
  // their own flag and not by a leftover.
  EXPECT_FALSE(hiddenAfter([] {}));
}

TEST_F(ControllerTest, ControlsAt144Dpi) {
  ui().uiScale = 144;
  ui().surfaceVisible = true;
  send(msgDashboard);
  // Each number is scaled by 144/96: 12 gives 18, 95 gives 142.5, 215 gives 322.5 and 24 gives 36.
  // The halves end on the lower number.
  EXPECT_EQ(shell.last("moveControl 100"), "moveControl 100 18 142 322 36");
}

// ---- window procedure table ----------------------------------------------------

TEST_F(ControllerTest, DestroyShutsDownInOrder) {
  // Brings the web interface up first, so that there is a live host for the shutdown to close.
  toLive();
  ASSERT_TRUE(ui().webActive);
  // Drops the calls made while starting, because the lists below are compared whole.
  win.clear();
  shell.clear();
  EXPECT_EQ(send(wmDestroy), 0);
  EXPECT_TRUE(ui().shuttingDown);
  EXPECT_FALSE(ui().webActive);
  EXPECT_TRUE(quit.closed());
  EXPECT_TRUE(runtime.hosts[0]->closed);
  // Whole lists fix the order within each recorder: the hotkeys in turn, and the tray icon removed
  // before the quit message is posted. The order between the two recorders is not checked.
  EXPECT_EQ(win.calls, (std::vector<std::string>{"unregisterHotKey 1", "unregisterHotKey 2"}));
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"removeTrayIcon", "postQuitMessage 0"}));
}

// With a tray icon the hidden window can be reached again, so closing only hides it. Without one,
// hiding would leave the user no icon to bring it back, so the window is destroyed.
TEST_F(ControllerTest, CloseHidesWithTheIconAndEndsWithout) {
  ui().trayReady = true;
  app.modes().showSurface(true);
  EXPECT_EQ(send(wmClose), 0);
  EXPECT_FALSE(ui().surfaceVisible);
  EXPECT_EQ(shell.count("destroyWindow"), 0);

  ui().trayReady = false;
  EXPECT_EQ(send(wmClose), 0);
  EXPECT_EQ(shell.count("destroyWindow"), 1);
}

// A nonzero answer tells Windows the background is already erased, so it does not fill the window
// before each paint, which would flicker.
TEST_F(ControllerTest, EraseBackgroundIsAnsweredWithOne) { EXPECT_EQ(send(wmEraseBkgnd), 1); }

// An empty result means the controller has no answer of its own and the message goes on to the
// default handling.
TEST_F(ControllerTest, MessagesLeftToWindows) {
  EXPECT_EQ(send(wmPaint), std::nullopt);  // painted by the Windows layer
  EXPECT_EQ(send(0x0005), std::nullopt);   // WM_SIZE
  EXPECT_EQ(send(0x8030), std::nullopt);   // an unknown private message
  EXPECT_EQ(send(0xC0DF), std::nullopt);   // some other registered message
}

// One WM_MOUSEACTIVATE case. A result of 3 is MA_NOACTIVATE: the click is delivered but the window
// is not activated. An empty result leaves the decision to Windows.
struct activateCase {
  const char* name;
  bool overlay, collapsed, showPair, connected;
  overlayTab tab;
  std::optional<std::intptr_t> result;
};

// ControllerTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MouseActivate : public ControllerTest, public testing::WithParamInterface<activateCase> {};

// In overlay mode activation is allowed only where the user can type: on an expanded Profil tab
// with the field opened or no account connected. OverlayProfileUnpaired passes with showPair false
// because it has no account; OverlayProfileCollapsed has both reasons and is still refused.
TEST_P(MouseActivate, NeverTakesTheFocusFromTheGameUnlessTheFieldIsOffered) {
  const activateCase& c = GetParam();
  ui().overlayMode = c.overlay;
  ui().collapsed = c.collapsed;
  ui().showPair = c.showPair;
  ui().currentTab = c.tab;
  if (c.connected) connect("Ana");
  EXPECT_EQ(send(wmMouseActivate), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseActivate,
    testing::Values(activateCase{"NormalMode", false, false, false, true, overlayTab::live, std::nullopt},
                    activateCase{"OverlayLivePage", true, false, false, true, overlayTab::live, 3},
                    activateCase{"OverlayProfileFieldOpen", true, false, true, true, overlayTab::profile, std::nullopt},
                    activateCase{"OverlayProfileUnpaired", true, false, false, false, overlayTab::profile, std::nullopt},
                    activateCase{"OverlayProfilePairedFieldClosed", true, false, false, true, overlayTab::profile, 3},
                    activateCase{"OverlayProfileCollapsed", true, true, true, false, overlayTab::profile, 3},
                    activateCase{"OverlayOtherPageUnpaired", true, false, true, false, overlayTab::last10, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// One WM_NCHITTEST case. A result of 2 is HTCAPTION, which lets Windows drag the window, and 1 is
// HTCLIENT. An empty result leaves the point to Windows.
struct hitCase {
  const char* name;
  bool overlay, web;
  int dpi, x, y;  // client coordinates
  std::optional<std::intptr_t> result;
};

class NcHitTest : public ControllerTest, public testing::WithParamInterface<hitCase> {};

TEST_P(NcHitTest, TheHeaderDragsTheNormalWindow) {
  const hitCase& c = GetParam();
  ui().overlayMode = c.overlay;
  ui().webActive = c.web;
  ui().uiScale = c.dpi;
  // The message carries screen coordinates, so the window is placed away from the origin: client
  // point (10, 5) is sent as (510, 305).
  win.window = {500, 300, 820, 454};
  EXPECT_EQ(send(wmNcHitTest, 0, packPoint(500 + c.x, 300 + c.y)), c.result);
}

// At 96 DPI the caption covers x below 198 and y below 30. At 144 DPI the point is scaled back
// first: (290, 44) becomes about (193, 29) and is caption, while x 297 becomes exactly 198, the
// first pixel of the buttons.
INSTANTIATE_TEST_SUITE_P(Cases, NcHitTest,
                         testing::Values(hitCase{"HeaderIsCaption", false, false, 96, 10, 5, 2},
                                         hitCase{"TopLeftCorner", false, false, 96, 0, 0, 2},
                                         hitCase{"LastCaptionPixel", false, false, 96, 197, 29, 2},
                                         hitCase{"HeaderButtons", false, false, 96, 198, 10, std::nullopt},
                                         hitCase{"BelowHeader", false, false, 96, 10, 30, std::nullopt},
                                         hitCase{"ScaledHeader", false, false, 144, 290, 44, 2},
                                         hitCase{"ScaledButtons", false, false, 144, 297, 10, std::nullopt},
                                         hitCase{"OverlayIsClient", true, false, 96, 10, 5, 1},
                                         hitCase{"WebIsClient", false, true, 96, 10, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, HitTestReadsSignedScreenCoordinates) {
  win.window = {-600, 100, -280, 254};  // on a monitor left of the primary one
  // Screen x -590 is client x 10, inside the caption. Read as an unsigned 16-bit number it would
  // be 64946, far to the right of the window.
  EXPECT_EQ(send(wmNcHitTest, 0, packPoint(-590, 110)), 2);
}

// Windows uses the low four bits of a system command itself, so a drag by the caption arrives as
// 0xF012 rather than plain scMove. Overlay mode must swallow both forms, or the docked panel could
// be dragged away.
TEST_F(ControllerTest, SysCommands) {
  EXPECT_EQ(send(wmSysCommand, 0xF012), std::nullopt);  // dragging the normal window
  EXPECT_EQ(send(wmSysCommand, scMinimize), std::nullopt);  // no icon: minimised normally
  ui().overlayMode = true;
  EXPECT_EQ(send(wmSysCommand, scMove), 0);
  EXPECT_EQ(send(wmSysCommand, 0xF012), 0);
  EXPECT_EQ(send(wmSysCommand, 0xF060), std::nullopt);  // SC_CLOSE goes on to WM_CLOSE
  ui().trayReady = true;
  ui().surfaceVisible = true;
  EXPECT_EQ(send(wmSysCommand, scMinimize), 0);
  EXPECT_FALSE(ui().surfaceVisible);
}

TEST_F(ControllerTest, Timers) {
  // The web interface's start-up limit ends the attempt under way.
  send(msgStartWeb);
  // Forgets the calls made by the start, so the killTimer below belongs to the timeout.
  win.clear();
  EXPECT_EQ(send(wmTimer, webStartTimer), 0);
  EXPECT_FALSE(ui().webStarting);
  EXPECT_EQ(web().lifecycle().webFallback(), failureNote("controller"));
  EXPECT_EQ(win.last("killTimer"), "killTimer 74");
  // The header's feedback with no refresh to show: the timer rests, the panel repaints.
  win.clear();
  EXPECT_EQ(send(wmTimer, headerFeedbackTimer), 0);
  EXPECT_EQ(win.calls, (std::vector<std::string>{"killTimer 73", "invalidate"}));
  win.clear();
  // An id next to the two known timers, 73 and 74, is left to Windows and touches nothing.
  EXPECT_EQ(send(wmTimer, 75), std::nullopt);
  EXPECT_TRUE(win.calls.empty());
}

TEST_F(ControllerTest, PointerPositionsArriveIn96DpiUnits) {
  ui().uiScale = 144;
  // Device pixels at 144 DPI for a point of the layout.
  const auto device = [](point p) { return packPoint(p.X * 3 / 2, p.Y * 3 / 2); };
  send(wmMouseMove, 0, device(centre(headerButton(1))));
  EXPECT_EQ(panel().header().Hover, 1);
  send(wmLButtonDown, 0, packPoint(-3, 2));  // (-2, 1): outside every button
  EXPECT_EQ(panel().header().Pressed, -1);
  send(wmLButtonDown, 0, device(centre(headerButton(2))));
  EXPECT_EQ(panel().header().Pressed, 2);
  // The action comes with the release on the button that was pressed; the press alone only marks
  // it.
  send(wmLButtonUp, 0, device(centre(headerButton(2))));
  EXPECT_TRUE(ui().collapsed);
}

// Scrolling down sends a negative delta and moves to the next page, scrolling up goes back: the
// index runs 1, 2, 1.
TEST_F(ControllerTest, WheelDownGoesForward) {
  ui().surfaceVisible = true;
  ui().currentTab = overlayTab::last10;
  overlayContent board;
  board.Players = test::players(11);  // three pages of rows
  ASSERT_TRUE(arrive(board));
  // The delta is a signed number in the high word. The cast to 16 bits keeps the sign of -120 from
  // spreading over the rest of the parameter.
  send(wmMouseWheel, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-120)) << 16);
  EXPECT_EQ(panel().view().PageIndex, 1);
  // A delta of zero counts as forward; only a positive one goes back.
  send(wmMouseWheel, 0);
  EXPECT_EQ(panel().view().PageIndex, 2);
  send(wmMouseWheel, static_cast<std::uintptr_t>(120) << 16);
  EXPECT_EQ(panel().view().PageIndex, 1);
}

TEST_F(ControllerTest, CaptureAndLeave) {
  send(wmLButtonDown, 0, packPoint(centre(headerButton(2)).X, centre(headerButton(2)).Y));
  ASSERT_EQ(panel().header().Pressed, 2);
  win.clear();
  // Losing the mouse capture cancels the press, so that a release arriving later does not carry
  // out the button.
  EXPECT_EQ(send(wmCaptureChanged), 0);
  EXPECT_EQ(panel().header().Pressed, -1);
  EXPECT_EQ(win.count("invalidate"), 1);
  EXPECT_EQ(send(wmMouseLeave), 0);  // nothing hovered: no repaint
  // The count is unchanged: a leave repaints only when it takes away a highlight.
  EXPECT_EQ(win.count("invalidate"), 1);
  send(wmMouseMove, 0, packPoint(centre(headerButton(1)).X, centre(headerButton(1)).Y));
  ASSERT_EQ(panel().header().Hover, 1);
  win.clear();
  send(wmMouseLeave);
  EXPECT_EQ(panel().header().Hover, -1);
  EXPECT_EQ(win.count("invalidate"), 1);
}

TEST_F(ControllerTest, HotkeysToggleAndSync) {
  ui().trayReady = true;
  EXPECT_EQ(send(wmHotkey, hotkeyToggle), 0);
  EXPECT_TRUE(ui().surfaceVisible);
  app.hotkey(hotkeyToggle);
  EXPECT_FALSE(ui().surfaceVisible);
  app.hotkey(hotkeySync);  // hidden: still queued
  EXPECT_EQ(queued(), (std::vector<std::string>{"sync"}));
  app.hotkey(7);
  // The check above already took "sync" out, so an empty queue here means the unknown id 7 queued
  // nothing.
  EXPECT_TRUE(queued().empty());
}

// threadMessage answers whether the message was the loop's own, not whether it succeeded: the
// failing hotkey still returns true, and the exception ends up in the log.
TEST(ControllerThreadMessages, AHotkeyThatThrowsIsLoggedAndTheLoopGoesOn) {
  test::uiRig rig("https://site.example");
  // The startup log is reached without the rig and can outlive it, so it is reset at both ends of
  // the test.
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(rig.dir.file("startup.log")));
  rig.ui().mainWindow = fakeWindow::kMain;
  rig.ui().trayReady = true;

  // A poster that fails: the sync hotkey's status update throws through it.
  rig.poster.failing = true;
  EXPECT_TRUE(rig.app.threadMessage(wmHotkey, hotkeySync));  // nothing escapes
  rig.poster.failing = false;
  // Remembered rather than assumed, so the check holds whichever way the toggle goes.
  const bool shown = rig.ui().surfaceVisible;
  EXPECT_TRUE(rig.app.threadMessage(wmHotkey, hotkeyToggle));  // the next one is carried out
  EXPECT_NE(rig.ui().surfaceVisible, shown);
  // The second argument is a valid hotkey id on purpose: the message number decides, and the
  // surface must stay as it was.
  EXPECT_FALSE(rig.app.threadMessage(wmTimer, hotkeyToggle));  // not the loop's own
  EXPECT_FALSE(rig.app.threadMessage(wmHotkey + 1, hotkeyToggle));
  EXPECT_NE(rig.ui().surfaceVisible, shown);
  resetStartupLog();
  // If the log cannot be read, value_or gives an empty text and the check fails instead of
  // throwing.
  EXPECT_NE(readFile(rig.dir.file("startup.log")).value_or("").find("hotkey failed: std::runtime_error"),
            std::string::npos);
}

TEST_F(ControllerTest, SettingChangesRedockTheOverlay) {
  // The result is empty even though the controller acts on the message, so Windows still gets its
  // turn.
  EXPECT_EQ(send(wmDisplayChange), std::nullopt);
  EXPECT_EQ(win.count("setWindowPos"), 0);  // normal mode: nothing
  app.modes().setOverlayMode(true);
  const monitorHandle second = win.addMonitor({1920, 0, 4480, 1440}, {1920, 0, 4480, 1400});
  // The foreground window sits on the second monitor, and the overlay is expected to follow it
  // there. Overlay mode was switched on before that, so the move comes from the setting change.
  win.windowMonitor[0x2000] = second;
  win.foreground = 0x2000;
  EXPECT_EQ(send(wmSettingChange), std::nullopt);
  // Centred on the second monitor: it starts at 1920 and is 2560 wide, so a panel 320 wide begins
  // at 1920 + (2560 - 320) / 2 = 3040.
  EXPECT_EQ(win.window.Left, 3040);
}

TEST_F(ControllerTest, DialogKeysOnlyForTheVisibleNativeSurface) {
  EXPECT_FALSE(app.offerToDialog(0x100));
  ui().surfaceVisible = true;
  // Only keyboard messages are offered, from 0x100 up to and including 0x109; 0x10A and the mouse
  // message 0x200 are refused.
  EXPECT_TRUE(app.offerToDialog(0x100));
  EXPECT_TRUE(app.offerToDialog(0x109));
  EXPECT_FALSE(app.offerToDialog(0x10A));
  EXPECT_FALSE(app.offerToDialog(0x200));
  // While the web interface is starting, and once it is active, the keys are not offered to the
  // native controls.
  ui().webStarting = true;
  EXPECT_FALSE(app.offerToDialog(0x100));
  ui().webStarting = false;
  ui().webActive = true;
  EXPECT_FALSE(app.offerToDialog(0x100));
}

// ---- private messages -----------------------------------------------------------

TEST_F(ControllerTest, PrivateMessages) {
  EXPECT_EQ(send(msgAddTray), 0);
  EXPECT_TRUE(ui().trayReady);
  EXPECT_EQ(shell.last("addTrayIcon"), "addTrayIcon Quarvelin");

  EXPECT_EQ(send(msgActivate), 0);
  EXPECT_TRUE(ui().surfaceVisible);
  EXPECT_EQ(win.last("showWindow"), "showWindow 9");
  EXPECT_TRUE(tasks().feed().currentRequest().Visible);  // the feed follows the surface

  // Compared with the count so far, since the messages above may have repainted already.
  const int invalidated = win.count("invalidate");
  EXPECT_EQ(send(msgLoadLogo), 0);
  EXPECT_EQ(win.count("invalidate"), invalidated + 1);
  EXPECT_EQ(send(msgWebReady), 0);  // not starting: no script
  EXPECT_EQ(hostCalls.count("eval"), 0);
  EXPECT_EQ(send(msgStartWeb), 0);
  ASSERT_EQ(runtime.hosts.size(), 1u);
  EXPECT_TRUE(ui().webStarting);
  EXPECT_EQ(send(msgLoadWeb), 0);
  EXPECT_EQ(hostCalls.count("navigate"), 1);
  EXPECT_EQ(send(msgDisposeWeb), 0);  // an attempt is under way: nothing to dispose of
  EXPECT_FALSE(runtime.hosts[0]->closed);
  // The ready script runs only for an attempt under way, which is why the same message did nothing
  // before msgStartWeb.
  EXPECT_EQ(send(msgWebReady), 0);
  EXPECT_EQ(hostCalls.calls.back(), std::string("eval ") + kReadyScript);
  // The page's message is only taken in here; the collapse is carried out when the window handles
  // msgWebAction.
  runtime.hosts[0]->message(R"({"action":"collapse"})");
  EXPECT_EQ(send(msgWebAction), 0);
  EXPECT_TRUE(ui().collapsed);
  // Once shutdown has begun a late ready message is ignored, so the eval count stays at one.
  ui().shuttingDown = true;
  send(msgWebReady);
  EXPECT_EQ(hostCalls.count("eval"), 1);
}

TEST_F(ControllerTest, OverlayChangesRepaintOnlyAVisibleSurface) {
  EXPECT_EQ(send(msgOverlayChanged), 0);
  EXPECT_EQ(win.count("invalidate"), 0);
  ui().surfaceVisible = true;
  send(msgOverlayChanged);
  EXPECT_EQ(win.count("invalidate"), 1);
}

// A finished Random request repaints whichever tab is open, hence two repaints in all, but forces
// a fresh load only on the championship tab, where its result is shown.
TEST_F(ControllerTest, RandomDoneRefreshesTheChampionshipPage) {
  ui().surfaceVisible = true;
  send(msgRandomDone);
  EXPECT_FALSE(tasks().feed().currentRequest().Force);
  ui().currentTab = overlayTab::championship;
  send(msgRandomDone);
  EXPECT_TRUE(tasks().feed().currentRequest().Force);
  EXPECT_EQ(tasks().feed().currentRequest().Tab, overlayTab::championship);
  EXPECT_EQ(win.count("invalidate"), 2);
}

TEST_F(ControllerTest, TrayIconClicksAndMenu) {
  // The icon's mouse event arrives in the last parameter; mere movement over the icon does
  // nothing.
  send(msgTrayIcon, 0, wmMouseMove);
  EXPECT_FALSE(ui().surfaceVisible);
  send(msgTrayIcon, 0, wmLButtonDblClk);
  EXPECT_TRUE(ui().surfaceVisible);

  shell.menuChoice = 0;  // dismissed: nothing runs
  send(msgTrayIcon, 0, wmRButtonUp);
  EXPECT_EQ(shell.count("trackPopupMenu"), 1);
  // Nothing was chosen, so the state is unchanged and the menu can be compared with one built now.
  EXPECT_EQ(shell.lastMenu, trayMenu(ui()));
  EXPECT_EQ(shell.count("destroyWindow"), 0);

  shell.menuChoice = cmdOverlayMode;
  send(msgTrayIcon, 0, wmRButtonUp);
  EXPECT_TRUE(ui().overlayMode);
  send(msgTrayIcon, 0, wmRButtonUp);
  // The menu is built before its choice is carried out: overlay mode was on when it opened, so the
  // entry is checked, although this second choice switches the mode off again.
  EXPECT_EQ(shell.lastMenu[0], (menuItem{cmdOverlayMode, "Overlay", mfChecked}));

  shell.menuChoice = cmdQuit;
  send(msgTrayIcon, 0, wmRButtonUp);
  EXPECT_EQ(shell.count("destroyWindow"), 1);
}

// Windows broadcasts this message when the taskbar is created anew, and icons added earlier are
// gone by then. If the icon is refused, the window is shown, since a hidden one would have no icon
// to bring it back.
TEST_F(ControllerTest, TaskbarCreatedAddsTheIconAgainOrShowsTheWindow) {
  EXPECT_EQ(send(0xC0DE), 0);
  EXPECT_TRUE(ui().trayReady);
  EXPECT_FALSE(ui().surfaceVisible);
  shell.trayAccepted = false;
  send(0xC0DE);
  EXPECT_FALSE(ui().trayReady);
  EXPECT_TRUE(ui().surfaceVisible);
  EXPECT_EQ(win.last("showWindow"), "showWindow 9");
}

// ---- licences -------------------------------------------------------------------

TEST_F(ControllerTest, LicencesAreRewrittenAndOpenedEachTime) {
  const std::string path = dir.file("Quarvelin-Licenses.txt");
  ASSERT_TRUE(writeFileAtomic(path, "stale text that is longer than the notices themselves"));
  app.showLicenses();
  // The whole file is compared, so nothing of the old text may remain.
  EXPECT_EQ(readFile(path).value(), shell.notices);
  // Changed between the two calls to show that an existing file is replaced each time, not just
  // written when absent.
  ASSERT_TRUE(writeFileAtomic(path, "edited"));
  app.showLicenses();
  EXPECT_EQ(readFile(path).value(), shell.notices);
  EXPECT_EQ(shell.count("shellOpen"), 2);
  // Only the end is compared, because the folder in front of the name belongs to the rig.
  EXPECT_TRUE(shell.last("shellOpen").ends_with("Quarvelin-Licenses.txt"));
}

TEST_F(ControllerTest, LicencesThatCannotBeWrittenSaySo) {
  // A second rig whose folder does not exist makes the write fail. The user then gets a status
  // text, and nothing is opened.
  test::uiRig missing("", "no/such/folder");
  missing.app.showLicenses();
  EXPECT_EQ(missing.sync.ui.statusText(), kLicensesFailedText);
  EXPECT_EQ(missing.shell.count("shellOpen"), 0);
}

}  // namespace
}  // namespace qv
