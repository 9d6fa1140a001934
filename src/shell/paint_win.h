// Painting until the native panel arrives: the theme's fonts and edit brush,
// a plain surface with the status line, the owner-drawn pairing button and
// the code field's colours.
#pragma once

#include <windows.h>

#include <functional>

#include "overlay/canvas.h"

#include "overlay/ui_state.h"
#include "sync/ui_channel.h"

namespace qv {

struct theme {
  HFONT fontNormal = nullptr;
  HFONT fontSmall = nullptr;
  HBRUSH editBrush = nullptr;
};

theme initTheme(int uiScale);
void destroyTheme(theme& t);

// WM_PAINT: the whole client area from one off-screen bitmap; over draws
// last, over the surface (the web interface's note).
void paintApp(HWND window, const theme& t, const uiState& ui, const uiSnapshot& snapshot,
              const std::function<void(canvas&)>& over = {});
// WM_DRAWITEM for the pairing button; TRUE.
LRESULT drawButton(const DRAWITEMSTRUCT& item, const theme& t, int uiScale);
// WM_CTLCOLOREDIT: the code field's text and background.
LRESULT ctlColorEdit(HDC dc, const theme& t);

}  // namespace qv
