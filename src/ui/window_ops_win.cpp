/*
 * Carries out the window operations as user32 calls, translating between the seam's plain types
 * and the Windows ones. Window and monitor handles cross the seam as integers and are cast back
 * here, and a failed query becomes an empty optional. Setting the capture, mouse tracking, timers
 * and caption dragging do nothing while no window is set.
 */
#include "ui/window_ops_win.h"

#include "base/handle_win.h"

namespace qv {

namespace {

rect fromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

void win32WindowOps::setExStyle(std::uint32_t style) {
  SetWindowLongPtrW(window_, GWL_EXSTYLE, static_cast<LONG_PTR>(style));
}

bool win32WindowOps::setLayeredAlpha(int alpha) {
  // The cast keeps only the low 8 bits, so alpha has to be 0 to 255; 256 would turn into 0, fully
  // transparent.
  return SetLayeredWindowAttributes(window_, 0, static_cast<BYTE>(alpha), LWA_ALPHA) != 0;
}

void win32WindowOps::setWindowPos(zOrder after, int x, int y, int cx, int cy, unsigned flags) {
  // Null equals HWND_TOP, so zOrder::none leaves the stacking order alone only when the flags
  // include swpNoZOrder.
  HWND insertAfter = nullptr;
  if (after == zOrder::topmost) insertAfter = HWND_TOPMOST;
  if (after == zOrder::notopmost) insertAfter = HWND_NOTOPMOST;
  SetWindowPos(window_, insertAfter, x, y, cx, cy, flags);
}

void win32WindowOps::setRoundRegion(int right, int bottom, int ellipse) {
  uniqueRegion region(CreateRoundRectRgn(0, 0, right, bottom, ellipse, ellipse));
  if (!region) return;
  // On success the window owns the region.
  if (SetWindowRgn(window_, region.get(), TRUE) != 0) (void)region.release();
}

void win32WindowOps::showWindow(int command) { ShowWindow(window_, command); }

void win32WindowOps::setForeground() { SetForegroundWindow(window_); }

void win32WindowOps::redrawWindow(unsigned flags) { RedrawWindow(window_, nullptr, nullptr, flags); }

void win32WindowOps::invalidate() { InvalidateRect(window_, nullptr, FALSE); }

std::optional<rect> win32WindowOps::windowRect() {
  RECT r;
  if (!GetWindowRect(window_, &r)) return std::nullopt;
  return fromRECT(r);
}

point win32WindowOps::screenToClient(point p) {
  POINT pt{p.X, p.Y};
  ScreenToClient(window_, &pt);
  return {pt.x, pt.y};
}

windowHandle win32WindowOps::foregroundWindow() { return reinterpret_cast<windowHandle>(GetForegroundWindow()); }

monitorHandle win32WindowOps::monitorFromWindow(windowHandle window) {
  return reinterpret_cast<monitorHandle>(MonitorFromWindow(reinterpret_cast<HWND>(window), MONITOR_DEFAULTTONEAREST));
}

monitorHandle win32WindowOps::monitorFromRect(const rect& r) {
  const RECT area{r.Left, r.Top, r.Right, r.Bottom};
  return reinterpret_cast<monitorHandle>(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST));
}

std::optional<monitorInfo> win32WindowOps::monitorInfoOf(monitorHandle monitor) {
  if (monitor == 0) return std::nullopt;
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is filled in first.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(reinterpret_cast<HMONITOR>(monitor), &info)) return std::nullopt;
  return monitorInfo{fromRECT(info.rcMonitor), fromRECT(info.rcWork), info.dwFlags};
}

bool win32WindowOps::registerHotKey(int id, unsigned modifiers, unsigned key) {
  // With no window, WM_HOTKEY is posted to the calling thread's queue, so registering and
  // unregistering must happen on the same thread, one that runs a message loop.
  return RegisterHotKey(nullptr, id, modifiers, key) != 0;
}

void win32WindowOps::unregisterHotKey(int id) { UnregisterHotKey(nullptr, id); }

void win32WindowOps::setCapture() {
  if (window_ != nullptr) SetCapture(window_);
}

void win32WindowOps::releaseCapture() { ReleaseCapture(); }

void win32WindowOps::trackMouseLeave() {
  if (window_ == nullptr) return;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  // The request is used up by one WM_MOUSELEAVE; it has to be made again for the next one.
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window_;
  TrackMouseEvent(&track);
}

void win32WindowOps::setTimer(unsigned id, unsigned milliseconds) {
  // With a null window SetTimer would ignore a new id and pick its own, which killTimer could not
  // name. Setting an id that is already running restarts that timer.
  if (window_ != nullptr) SetTimer(window_, id, milliseconds, nullptr);
}

void win32WindowOps::killTimer(unsigned id) {
  if (window_ != nullptr) KillTimer(window_, id);
}

void win32WindowOps::dragByCaption() {
  if (window_ == nullptr) return;
  // A capture still held would keep the mouse input from the move loop. The SendMessageW below
  // returns only when the drag has ended.
  ReleaseCapture();
  SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

}  // namespace qv
