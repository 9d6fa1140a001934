// The window seam on user32: each method is the Windows call it is named after.
#pragma once

#include <windows.h>

#include "ui/window_ops.h"

namespace qv {

// Implements windowOps on the real main window through a single stored handle. setWindow has to be
// called once the window exists and before the style, size or position calls are used, since those
// pass the handle on unchecked. The foreground, monitor and hotkey calls do not use it, so they
// work without a window.
class win32WindowOps final : public windowOps {
 public:
  void setWindow(HWND window) { window_ = window; }
  HWND window() const { return window_; }

  void setExStyle(std::uint32_t style) override;
  bool setLayeredAlpha(int alpha) override;
  void setWindowPos(zOrder after, int x, int y, int cx, int cy, unsigned flags) override;
  void setRoundRegion(int right, int bottom, int ellipse) override;
  void showWindow(int command) override;
  void setForeground() override;
  void redrawWindow(unsigned flags) override;
  void invalidate() override;
  std::optional<rect> windowRect() override;
  point screenToClient(point p) override;
  windowHandle foregroundWindow() override;
  monitorHandle monitorFromWindow(windowHandle window) override;
  monitorHandle monitorFromRect(const rect& r) override;
  std::optional<monitorInfo> monitorInfoOf(monitorHandle monitor) override;
  bool registerHotKey(int id, unsigned modifiers, unsigned key) override;
  void unregisterHotKey(int id) override;
  void setCapture() override;
  void releaseCapture() override;
  void trackMouseLeave() override;
  void setTimer(unsigned id, unsigned milliseconds) override;
  void killTimer(unsigned id) override;
  void dragByCaption() override;

 private:
  // Borrowed, not owned: this class neither creates nor destroys the window.
  HWND window_ = nullptr;
};

}  // namespace qv
