/*
 * Paints an owner-drawn button in one pass from its item-state bits: background, rounded face,
 * centred text, then the focus rectangle on top.
 */
#include "panel/button.h"

#include "panel/theme.h"

namespace qv {

namespace {

constexpr int kButtonRadius = 8;
constexpr int kFocusInset = 4;  // device pixels at any DPI

}  // namespace

void drawButton(canvas& dc, const rect& item, unsigned itemState, std::string_view text, int uiScale) {
  // The rounded face does not reach the corners of the rectangle, so the strip colour goes down
  // first; otherwise old pixels would show there.
  dc.fill(item, palette.Strip);
  const std::uint32_t face = (itemState & odsSelected) ? palette.ButtonPressed : palette.ButtonFace;
  dc.panel(item, face, palette.ButtonFace, scaled(kButtonRadius, uiScale));
  const std::uint32_t ink = (itemState & odsDisabled) ? palette.ButtonDisabledText : palette.Primary;
  dc.textAt(text, item, ink, fontId::normal, dtCenter | dtVCenter | dtSingleLine);
  if (itemState & odsFocus) {
    dc.focusRect({item.Left + kFocusInset, item.Top + kFocusInset, item.Right - kFocusInset,
                  item.Bottom - kFocusInset});
  }
}

}  // namespace qv
