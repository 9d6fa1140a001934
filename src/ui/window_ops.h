// The window seam: the user32 calls the window modes and the placement make
// on the main window, one method per call, so tests can record them and check
// "the docked overlay moved to x 800" without Windows.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/geometry.h"

namespace qv {

// A monitor (HMONITOR) or a window (HWND) as an opaque number; 0 is none.
using monitorHandle = std::uintptr_t;
using windowHandle = std::uintptr_t;

struct monitorInfo {
  rect Monitor;  // the whole monitor
  rect Work;     // without the taskbar
  std::uint32_t Flags = 0;
};

// Extended window styles.
inline constexpr std::uint32_t wsExTopmost = 0x00000008;
inline constexpr std::uint32_t wsExTransparent = 0x00000020;
inline constexpr std::uint32_t wsExToolWindow = 0x00000080;
inline constexpr std::uint32_t wsExAppWindow = 0x00040000;
inline constexpr std::uint32_t wsExLayered = 0x00080000;
inline constexpr std::uint32_t wsExNoActivate = 0x08000000;

// SetWindowPos flags.
inline constexpr unsigned swpNoSize = 0x0001;
inline constexpr unsigned swpNoMove = 0x0002;
inline constexpr unsigned swpNoZOrder = 0x0004;
inline constexpr unsigned swpNoActivate = 0x0010;
inline constexpr unsigned swpFrameChanged = 0x0020;

// ShowWindow commands.
inline constexpr int swHide = 0;
inline constexpr int swShowNormal = 1;
inline constexpr int swShowNoActivate = 4;
inline constexpr int swRestore = 9;

// RedrawWindow flags.
inline constexpr unsigned rdwInvalidate = 0x0001;
inline constexpr unsigned rdwErase = 0x0004;
inline constexpr unsigned rdwAllChildren = 0x0080;
inline constexpr unsigned rdwUpdateNow = 0x0100;

// SetWindowPos's insert-after argument.
enum class zOrder { none, topmost, notopmost };

class windowOps {
 public:
  virtual ~windowOps() = default;

  // SetWindowLongPtrW(GWL_EXSTYLE).
  virtual void setExStyle(std::uint32_t style) = 0;
  // SetLayeredWindowAttributes(colour key 0, alpha, LWA_ALPHA).
  [[nodiscard]] virtual bool setLayeredAlpha(int alpha) = 0;
  // SetWindowPos.
  virtual void setWindowPos(zOrder after, int x, int y, int cx, int cy, unsigned flags) = 0;
  // CreateRoundRectRgn(0, 0, right, bottom, ellipse, ellipse) + SetWindowRgn
  // with redraw; the region is deleted when the window does not take it.
  virtual void setRoundRegion(int right, int bottom, int ellipse) = 0;
  // ShowWindow.
  virtual void showWindow(int command) = 0;
  // SetForegroundWindow.
  virtual void setForeground() = 0;
  // RedrawWindow over the whole window.
  virtual void redrawWindow(unsigned flags) = 0;
  // InvalidateRect over the whole client area, without erasing.
  virtual void invalidate() = 0;
  // GetWindowRect.
  virtual std::optional<rect> windowRect() = 0;
  // ScreenToClient.
  virtual point screenToClient(point p) = 0;

  // GetForegroundWindow (0 when none).
  virtual windowHandle foregroundWindow() = 0;
  // MonitorFromWindow / MonitorFromRect with MONITOR_DEFAULTTONEAREST.
  virtual monitorHandle monitorFromWindow(windowHandle window) = 0;
  virtual monitorHandle monitorFromRect(const rect& r) = 0;
  // GetMonitorInfoW; nothing when the monitor has gone away.
  virtual std::optional<monitorInfo> monitorInfoOf(monitorHandle monitor) = 0;

  // RegisterHotKey / UnregisterHotKey for the UI thread (no window).
  [[nodiscard]] virtual bool registerHotKey(int id, unsigned modifiers, unsigned key) = 0;
  virtual void unregisterHotKey(int id) = 0;

  // SetCapture on the window / ReleaseCapture.
  virtual void setCapture() = 0;
  virtual void releaseCapture() = 0;
  // TrackMouseEvent with TME_LEAVE: WM_MOUSELEAVE once the pointer leaves.
  virtual void trackMouseLeave() = 0;

  // SetTimer / KillTimer on the window (WM_TIMER with wParam = id).
  virtual void setTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void killTimer(unsigned id) = 0;

  // ReleaseCapture, then WM_NCLBUTTONDOWN with HTCAPTION: the window follows
  // the pointer as if its caption were dragged (the web page's brand).
  virtual void dragByCaption() = 0;
};

}  // namespace qv
