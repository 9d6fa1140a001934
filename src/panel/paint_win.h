// The paint path on Windows: every WM_PAINT draws the whole surface into one
// off-screen bitmap and copies it with one BitBlt, so the panel never
// flickers (WM_ERASEBKGND is answered with 1: nothing is erased under the
// copy). Also the owner-drawn button's WM_DRAWITEM and the logo's bytes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "panel/canvas.h"
#include "panel/theme_win.h"

namespace qv {

using drawSurface = std::function<void(canvas&)>;

// WM_PAINT: BeginPaint (EndPaint on every way out), the client size, then
// paintInto the paint DC.
void paintApp(HWND window, const theme& t, const drawSurface& draw);

// A memory DC and a bitmap compatible with target, the whole surface drawn
// into it, one BitBlt of width x height to (0, 0) of target, the bitmap and
// the DC deleted.
void paintInto(HDC target, int width, int height, const theme& t, const drawSurface& draw);

// WM_DRAWITEM for the pairing button; TRUE.
LRESULT drawButtonItem(const DRAWITEMSTRUCT& item, const theme& t, int uiScale);

}  // namespace qv
