/*
 * Creates the two fonts and the edit brush for one UI scale, places them in a theme that owns
 * them, and answers the edit control's colour message from it.
 */
#include "panel/theme_win.h"

#include <string>

#include "base/text.h"
#include "panel/theme.h"

namespace qv {

HFONT makeFont(int height, int weight, int uiScale) {
  const std::wstring face = wide(kFontFace).value_or(L"");
  return CreateFontW(fontHeight(height, uiScale), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                     face.c_str());
}

theme initTheme(int uiScale) {
  theme t;
  t.fontNormal = uniqueFont(makeFont(kFontNormal.Height, kFontNormal.Weight, uiScale));
  t.fontSmall = uniqueFont(makeFont(kFontSmall.Height, kFontSmall.Weight, uiScale));
  t.editBrush = uniqueBrush(CreateSolidBrush(colorRef(palette.Strip)));
  return t;
}

void destroyTheme(theme& t) {
  t.fontNormal.reset();
  t.fontSmall.reset();
  t.editBrush.reset();
}

LRESULT ctlColorEdit(HDC dc, const theme& t) {
  SetTextColor(dc, colorRef(palette.EditText));
  SetBkColor(dc, colorRef(palette.Strip));
  // The theme keeps ownership of the brush, so it must outlive the window painting with it.
  return reinterpret_cast<LRESULT>(t.editBrush.get());
}

}  // namespace qv
