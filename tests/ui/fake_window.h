// A recording window seam: every call is kept as a line of text, and the
// window's rectangle, the monitors and the foreground window behave like a
// small desktop, so placement can be checked by where the window ends up.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ui/window_ops.h"
#include "support/call_log.h"

namespace qv::test {

// Stands in for the real window behind windowOps. Calls that act on the window are logged in
// order, and those that move, size, show or fade it also update the public fields. Queries answer
// from these fields and leave no log line, so a test can compare the log with the actions alone.
// Tests set the fields beforehand to arrange monitors, another foreground window or a refused
// call.
class fakeWindow : public windowOps, public callLog {
 public:
  static constexpr windowHandle kMain = 0x1000;

  // One 1920 x 1080 monitor whose work area leaves 40 pixels for the taskbar.
  fakeWindow() { addMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}); }

  monitorHandle addMonitor(rect full, rect work) {
    // Handles count up from 0x100 and stay distinct as long as monitors are only added. None is 0,
    // which monitorFromRect returns when there is no monitor.
    const monitorHandle h = 0x100 + monitors.size();
    monitors[h] = monitorInfo{full, work, 0};
    return h;
  }

  // Desktop ------------------------------------------------------------------
  rect window{800, 463, 1120, 617};
  std::map<monitorHandle, monitorInfo> monitors;
  windowHandle foreground = kMain;
  // A window not listed here, the main one included, is placed by the main window's rectangle.
  std::map<windowHandle, monitorHandle> windowMonitor;  // other windows' monitors
  bool alphaWorks = true;
  std::map<int, bool> hotkeyTaken;
  // Stays -1 until a setLayeredAlpha call succeeds.
  int alpha = -1;
  std::uint32_t exStyle = 0;
  bool visible = false;

  // windowOps ---------------------------------------------------------------
  void setExStyle(std::uint32_t style) override {
    exStyle = style;
    calls.push_back(format("setExStyle 0x%08X", style));
  }
  bool setLayeredAlpha(int a) override {
    // Logged before the outcome is known, so a refused call still shows in the log while alpha
    // keeps its old value.
    calls.push_back(format("setLayeredAlpha %d", a));
    if (alphaWorks) alpha = a;
    return alphaWorks;
  }
  void setWindowPos(zOrder after, int x, int y, int cx, int cy, unsigned flags) override {
    const char* z = after == zOrder::topmost ? "topmost" : after == zOrder::notopmost ? "notopmost" : "none";
    calls.push_back(format("setWindowPos %s %d %d %d %d 0x%02X", z, x, y, cx, cy, flags));
    // The move comes first and keeps the size, then the size is applied from the new corner. From
    // the starting rectangle, x 100, y 50, cx 200, cy 100 gives 100, 50, 420, 204 after the move
    // and 100, 50, 300, 150 at the end. Each flag skips its own half, and the z order is only
    // logged.
    if (!(flags & swpNoMove)) {
      const int w = window.width(), h = window.height();
      window = {x, y, x + w, y + h};
    }
    if (!(flags & swpNoSize)) {
      window.Right = window.Left + cx;
      window.Bottom = window.Top + cy;
    }
  }
  void setRoundRegion(int right, int bottom, int ellipse) override {
    calls.push_back(format("setRoundRegion %d %d %d", right, bottom, ellipse));
  }
  void showWindow(int command) override {
    calls.push_back(format("showWindow %d", command));
    // Command 0 is SW_HIDE; any other value counts as shown.
    visible = command != 0;
  }
  void setForeground() override { calls.push_back("setForeground"); }
  void redrawWindow(unsigned flags) override { calls.push_back(format("redrawWindow 0x%X", flags)); }
  void invalidate() override { calls.push_back("invalidate"); }
  std::optional<rect> windowRect() override { return window; }
  point screenToClient(point p) override { return {p.X - window.Left, p.Y - window.Top}; }
  windowHandle foregroundWindow() override { return foreground; }
  monitorHandle monitorFromWindow(windowHandle w) override {
    if (auto it = windowMonitor.find(w); it != windowMonitor.end()) return it->second;
    return monitorFromRect(window);
  }
  monitorHandle monitorFromRect(const rect& r) override {
    // The centre point decides, not the largest overlap. Right and bottom edges are exclusive, so
    // a centre at x 1920 belongs to the neighbour on the right. A centre outside all monitors
    // falls back to the one with the lowest handle.
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    for (const auto& [h, m] : monitors) {
      if (cx >= m.Monitor.Left && cx < m.Monitor.Right && cy >= m.Monitor.Top && cy < m.Monitor.Bottom) return h;
    }
    return monitors.empty() ? 0 : monitors.begin()->first;
  }
  std::optional<monitorInfo> monitorInfoOf(monitorHandle m) override {
    if (auto it = monitors.find(m); it != monitors.end()) return it->second;
    return std::nullopt;
  }
  bool registerHotKey(int id, unsigned modifiers, unsigned key) override {
    calls.push_back(format("registerHotKey %d 0x%X 0x%X", id, modifiers, key));
    // An id never mentioned in the map reads as false, so registration succeeds unless a test
    // marks it taken.
    return !hotkeyTaken[id];
  }
  void unregisterHotKey(int id) override { calls.push_back(format("unregisterHotKey %d", id)); }
  void setCapture() override { calls.push_back("setCapture"); }
  void releaseCapture() override { calls.push_back("releaseCapture"); }
  void trackMouseLeave() override { calls.push_back("trackMouseLeave"); }
  void setTimer(unsigned id, unsigned milliseconds) override { calls.push_back(format("setTimer %u %u", id, milliseconds)); }
  void killTimer(unsigned id) override { calls.push_back(format("killTimer %u", id)); }
  void dragByCaption() override { calls.push_back("dragByCaption"); }

  template <typename... A>
  static std::string format(const char* f, A... args) {
    // snprintf cuts longer text to 159 characters and always ends it with a null.
    char buf[160];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
  }
};

}  // namespace qv::test
