// The pairing button ("Leagă"), drawn by the program itself: a rounded face
// on the strip colour, darker gold while pressed, greyed text while disabled
// and the system focus rectangle while it has the keyboard.
#pragma once

#include <string_view>

#include "panel/canvas.h"

namespace qv {

// DRAWITEMSTRUCT's item states, with Windows' values.
inline constexpr unsigned odsSelected = 0x0001;
inline constexpr unsigned odsDisabled = 0x0004;
inline constexpr unsigned odsFocus = 0x0010;

// The button's face in its item rectangle (device pixels); the text is the
// button's own (at most 80 UTF-16 units, as the window gave it).
void drawButton(canvas& dc, const rect& item, unsigned itemState, std::string_view text, int uiScale);

}  // namespace qv
