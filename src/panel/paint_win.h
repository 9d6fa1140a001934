// The paint path on Windows: every WM_PAINT draws the whole surface into one
// off-screen bitmap and copies it with one BitBlt, so the panel never
// flickers (WM_ERASEBKGND is answered with 1: nothing is erased under the
// copy). Also the owner-drawn button's WM_DRAWITEM and the logo's bytes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/handle_win.h"
#include "panel/canvas.h"
#include "panel/theme_win.h"

namespace qv {

using drawSurface = std::function<void(canvas&)>;

// The off-screen bitmap, kept from one paint to the next while the size and
// the target's format hold: making a bitmap and its DC for every paint costs
// more than drawing the panel. release() gives both back (a hidden window
// has nothing to paint).
class paintBuffer {
 public:
  // A memory DC with a width x height bitmap compatible with `like` selected.
  HDC prepare(HDC like, int width, int height);
  void release();
  ~paintBuffer() { release(); }

 private:
  uniqueMemoryDc dc_;
  uniqueBitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 0;
};

// WM_PAINT: BeginPaint (EndPaint on every way out), the client size, then
// paintInto the paint DC through the window's buffer.
void paintApp(HWND window, const theme& t, const drawSurface& draw, paintBuffer& buffer);

// The whole surface drawn into the buffer's bitmap, then one BitBlt of
// width x height to (0, 0) of target.
void paintInto(HDC target, int width, int height, const theme& t, const drawSurface& draw, paintBuffer& buffer);
// The same with a buffer of its own for this one paint.
void paintInto(HDC target, int width, int height, const theme& t, const drawSurface& draw);

// WM_DRAWITEM for the pairing button; TRUE.
LRESULT drawButtonItem(const DRAWITEMSTRUCT& item, const theme& t, int uiScale);

}  // namespace qv
