/*
 * Turns the UI state into a window style, size, opacity and position, and applies them through the
 * windowOps seam. The free functions only decide; the windowModes methods change the shared
 * uiState and then push the result to the window. Mode and lock changes go through overlayRepaint,
 * whose resizeOverlay step applies the style, then size and rounded region, then docking, and last
 * updates the host's controls and web view. The normal window's rectangle has to be remembered
 * before docking moves the window.
 */
#include "ui/window_modes.h"

#include <algorithm>

#include "ui/appearance.h"

namespace qv {

namespace {

constexpr std::uint32_t kNormalStyle = wsExAppWindow;
// Lacks wsExNoActivate, so a click can activate the overlay and the pairing field can receive
// keys.
constexpr std::uint32_t kOverlayFocusStyle = wsExLayered | wsExToolWindow;
constexpr std::uint32_t kOverlayStyle = wsExNoActivate | wsExLayered | wsExToolWindow;

// swpFrameChanged makes Windows work out the frame again after a style change. swpNoZOrder is left
// out because the same call switches between topmost and not topmost.
constexpr unsigned kStyleFlags = swpNoSize | swpNoMove | swpNoActivate | swpFrameChanged;
constexpr unsigned kSizeFlags = swpNoMove | swpNoZOrder | swpNoActivate;
constexpr unsigned kMoveFlags = swpNoSize | swpNoZOrder | swpNoActivate;
constexpr unsigned kShowRedraw = rdwInvalidate | rdwErase | rdwAllChildren | rdwUpdateNow;

}  // namespace

bool wideSurface(const uiState& ui) { return ui.overlayMode && ui.webActive; }

panelDims panelSize(const uiState& ui) {
  const bool wide = wideSurface(ui);
  if (ui.collapsed) return wide ? kCollapsedWide : kCollapsed;
  return wide ? kExpandedWide : kExpanded;
}

panelDims scaledPanelSize(const uiState& ui) {
  const panelDims p = panelSize(ui);
  return {scaled(p.Width, ui.uiScale), scaled(p.Height, ui.uiScale)};
}

bool takesKeyboardInput(const uiState& ui, bool connected) {
  return !ui.collapsed && ui.currentTab == overlayTab::profile && (ui.showPair || !connected);
}

bool passThrough(const uiState& ui, bool connected) {
  // Keyboard input wins over the lock: with clicks falling through, the pairing field could not be
  // clicked.
  return ui.overlayMode && ui.overlayLocked && !takesKeyboardInput(ui, connected);
}

std::uint32_t extendedStyle(const uiState& ui, bool connected) {
  if (!ui.overlayMode) return kNormalStyle;
  if (takesKeyboardInput(ui, connected)) return kOverlayFocusStyle;
  return passThrough(ui, connected) ? (kOverlayStyle | wsExTransparent) : kOverlayStyle;
}

int nextOpacityStep(int alpha) {
  // The thresholds lie between the steps, so a percentage slightly off after conversion from alpha
  // still finds its step: 89 gives 75, 74 gives 60, and 60 wraps to 90.
  const int percent = percentFromAlpha(alpha);
  if (percent > 80) return 75;
  if (percent > 60) return 60;
  return 90;
}

point dockPosition(const rect& monitor, int width) {
  // A monitor from 1920 to 3840 and a panel 400 wide give 1920 + (1920 - 400) / 2 = 2680. The
  // monitor's own Left must be added, as it is not 0 on a second screen.
  return {monitor.Left + (monitor.width() - width) / 2, monitor.Top};
}

point clampIntoWork(point p, const rect& work, int width, int height) {
  // The max is outermost so that a panel larger than the work area keeps its left and top edges in
  // view: with work 0 to 1000, width 1200 and X 50, min gives -200 and max brings it back to 0.
  return {std::max(work.Left, std::min(p.X, work.Right - width)),
          std::max(work.Top, std::min(p.Y, work.Bottom - height))};
}

windowModes::windowModes(uiState& ui, windowOps& win, windowModeHost& host, std::string appearancePath)
    : ui_(ui), win_(win), host_(host), appearancePath_(std::move(appearancePath)) {}

void windowModes::registerOverlayShortcuts() {
  // A shortcut another program holds simply does nothing here.
  (void)win_.registerHotKey(hotkeyToggle, kHotkeyModifiers, kVirtualKeyO);
  (void)win_.registerHotKey(hotkeySync, kHotkeyModifiers, kVirtualKeyS);
}

void windowModes::closeOverlay() {
  win_.unregisterHotKey(hotkeyToggle);
  win_.unregisterHotKey(hotkeySync);
}

bool windowModes::overlayPassThrough() { return passThrough(ui_, host_.connected()); }

bool windowModes::takesKeyboard() { return takesKeyboardInput(ui_, host_.connected()); }

void windowModes::applyWindowMode() {
  if (!hasWindow()) return;
  const std::uint32_t style = extendedStyle(ui_, host_.connected());
  if (styleApplied_ && style == lastStyle_) return;
  win_.setExStyle(style);
  // Must follow setExStyle: Windows accepts an alpha only on a window that already has the layered
  // style.
  if (ui_.overlayMode) (void)win_.setLayeredAlpha(ui_.overlayAlpha);
  win_.setWindowPos(ui_.overlayMode ? zOrder::topmost : zOrder::notopmost, 0, 0, 0, 0, kStyleFlags);
  lastStyle_ = style;
  styleApplied_ = true;
}

void windowModes::resizeOverlay() {
  const panelDims size = scaledPanelSize(ui_);
  applyWindowMode();
  if (hasWindow() && size != lastSize_) {
    lastSize_ = size;
    win_.setWindowPos(zOrder::none, 0, 0, size.Width, size.Height, kSizeFlags);
    // The region leaves out its right and bottom edges; without the extra 1 the last column and
    // row of pixels would be cut off.
    win_.setRoundRegion(size.Width + 1, size.Height + 1, scaled(kRegionCorner, ui_.uiScale));
  }
  anchorOverlay();
  host_.layoutSurfaceControls();
  host_.syncWebUI();
}

void windowModes::overlayRepaint() {
  resizeOverlay();
  if (hasWindow()) win_.invalidate();
}

void windowModes::showSurface(bool activate) {
  if (ui_.overlayMode) {
    // Overlay mode may already be on without setOverlayMode having run here, so the rectangle is
    // read now, before resizeOverlay docks the window.
    if (!normalKnown_) rememberNormalPosition();
    // Docks on the monitor the user is looking at now (the game's).
    selectDockMonitor();
  }
  // Set before resizeOverlay, whose syncWebUI step shows or hides the web view by this flag.
  ui_.surfaceVisible = true;
  applyWindowMode();
  resizeOverlay();
  win_.showWindow(activate ? swRestore : swShowNoActivate);
  if (activate) win_.setForeground();
  host_.requestOverlay(false);
  win_.redrawWindow(kShowRedraw);
}

void windowModes::hideToTray() {
  // Without an icon a hidden window could never be found again.
  if (!ui_.trayReady) {
    showSurface(true);
    return;
  }
  ui_.surfaceVisible = false;
  host_.requestOverlay(false);
  host_.syncWebUI();
  win_.showWindow(swHide);
}

void windowModes::toggleOverlay() {
  if (ui_.surfaceVisible) {
    hideToTray();
  } else {
    // The overlay must never take the focus from the game.
    showSurface(!ui_.overlayMode);
  }
}

void windowModes::setOverlayMode(bool on) {
  // Switching on an overlay that is already on would store the docked rectangle as the normal one.
  if (on == ui_.overlayMode) return;
  if (on) {
    rememberNormalPosition();
    selectDockMonitor();
  }
  ui_.overlayMode = on;
  applyWindowMode();
  persistAppearance();
  overlayRepaint();
  // Comes last: overlayRepaint has by now applied the normal size, and the clamping uses that same
  // size.
  if (!on) restoreNormalPosition();
}

void windowModes::toggleOverlayLock() {
  if (!ui_.overlayMode) return;
  ui_.overlayLocked = !ui_.overlayLocked;
  applyWindowMode();
  if (!ui_.surfaceVisible) showSurface(false);
  overlayRepaint();
}

void windowModes::cycleOverlayOpacity() {
  if (!ui_.overlayMode) return;
  setOverlayOpacity(nextOpacityStep(ui_.overlayAlpha), true);
}

void windowModes::setOverlayOpacity(int percent, bool persist) {
  if (!validOpacity(percent)) return;
  const int alpha = alphaFromPercent(percent);
  // The window is asked first, so a refused alpha leaves the state and the saved setting as they
  // were. Outside overlay mode the value is only stored, and applyWindowMode applies it when the
  // overlay is switched on.
  if (hasWindow() && ui_.overlayMode && !win_.setLayeredAlpha(alpha)) {
    host_.setStatus(kOpacityFailedText);
    return;
  }
  ui_.overlayAlpha = alpha;
  if (persist) persistAppearance();
  host_.publishWebState();
}

void windowModes::persistAppearance() {
  if (!saveAppearance(appearancePath_, percentFromAlpha(ui_.overlayAlpha), ui_.overlayMode)) {
    host_.setStatus(kAppearanceNotSavedText);
  }
}

void windowModes::rememberNormalPosition() {
  if (!hasWindow()) return;
  const auto r = win_.windowRect();
  // A failed read clears the flag, and restoreNormalPosition then leaves the window where it is.
  normalKnown_ = r.has_value();
  if (r) normal_ = *r;
}

void windowModes::selectDockMonitor() {
  windowHandle target = win_.foregroundWindow();
  if (target == 0) target = ui_.mainWindow;
  dockMonitor_ = win_.monitorFromWindow(target);
}

std::optional<rect> windowModes::dockBounds() {
  if (dockMonitor_ == 0) selectDockMonitor();
  auto info = win_.monitorInfoOf(dockMonitor_);
  if (!info) {
    // The chosen monitor went away: the one nearest to the window.
    dockMonitor_ = win_.monitorFromWindow(ui_.mainWindow);
    info = win_.monitorInfoOf(dockMonitor_);
  }
  if (!info) return std::nullopt;
  return info->Monitor;
}

void windowModes::anchorOverlay() {
  if (!ui_.overlayMode || !hasWindow()) return;
  const auto bounds = dockBounds();
  if (!bounds) return;
  // Overlay mode is certain here, so webActive alone gives the same answer as wideSurface.
  const int width = scaled(ui_.webActive ? kWideWidth : kPanelWidth, ui_.uiScale);
  const point target = dockPosition(*bounds, width);
  // Skips a move to the place the window already has. When the rectangle cannot be read, the move
  // is made anyway.
  if (const auto now = win_.windowRect(); now && now->Left == target.X && now->Top == target.Y) return;
  win_.setWindowPos(zOrder::none, target.X, target.Y, 0, 0, kMoveFlags);
}

void windowModes::restoreNormalPosition() {
  if (!normalKnown_ || !hasWindow()) return;
  point p{normal_.Left, normal_.Top};
  // The monitor is looked up from the saved rectangle, not the window, which is still at its
  // docked place. Without monitor information the saved position is used unclamped.
  if (const auto info = win_.monitorInfoOf(win_.monitorFromRect(normal_))) {
    const panelDims size = scaledPanelSize(ui_);
    p = clampIntoWork(p, info->Work, size.Width, size.Height);
  }
  win_.setWindowPos(zOrder::none, p.X, p.Y, 0, 0, kMoveFlags);
}

}  // namespace qv
