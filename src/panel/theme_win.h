// The theme's GDI objects, made once before the window and deleted after the
// message loop: the two fonts and the pairing field's background brush.
#pragma once

#include <windows.h>

#include "panel/canvas_gdi_win.h"

namespace qv {

struct theme {
  uniqueFont fontNormal;
  uniqueFont fontSmall;
  uniqueBrush editBrush;

  gdiFonts fonts() const { return {fontNormal.get(), fontSmall.get()}; }
};

// CreateFontW for a height in 96-DPI units and a weight, face "Segoe UI".
HFONT makeFont(int height, int weight, int uiScale);
theme initTheme(int uiScale);
void destroyTheme(theme& t);

// WM_CTLCOLOREDIT: the code field's text and background, and its brush.
LRESULT ctlColorEdit(HDC dc, const theme& t);

}  // namespace qv
