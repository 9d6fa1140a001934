// Where a pointer position (96-DPI units) lands on the panel: the header's
// four buttons and the tab strip. The rest of the pointer handling builds on
// these.
#pragma once

namespace qv {

// The header buttons' state: -1 for none.
struct headerState {
  int Hover = -1;    // under the pointer
  int Pressed = -1;  // took a left-button press not yet released
};

// Button i covers (198 + 30 i, 4, 24, 24): the index under (x, y), or -1
// (also in the 6-unit gaps between buttons).
int headerHit(int x, int y);

// The tab under (x, y) in the tab strip (30 <= y <= 50, 8 <= x <= 312), or
// -1 outside it.
int tabAt(int x, int y);

}  // namespace qv
