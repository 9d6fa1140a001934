#include "panel/pointer.h"

#include "panel/frame.h"

namespace qv {

int headerHit(int x, int y) {
  if (y < 4 || y > 27 || x < 198) return -1;
  const int i = (x - 198) / 30;
  if (i > 3 || (x - 198) % 30 > 23) return -1;
  return i;
}

int tabAt(int x, int y) {
  if (y < 30 || y > 50 || x < tabEdges.front() || x > 312) return -1;
  for (int i = 0; i + 1 < static_cast<int>(tabEdges.size()); ++i) {
    if (x >= tabEdges[i] && x < tabEdges[i + 1]) return i;
  }
  return -1;
}

int rankingRowAt(int y, int pageIndex) {
  if (y < 54) return -1;
  return 5 * pageIndex + (y - 54) / 16;
}

int scoreRowAt(int y, int pageIndex) {
  if (y < 65 || y > 129) return -1;
  return 5 * pageIndex + (y - 65) / 13;
}

gameSwitch gameSwitchAt(int x, int y) {
  if (y < 51 || y > 64) return gameSwitch::none;
  if (x >= 274) return gameSwitch::self;
  if (x >= 225) return gameSwitch::score;
  if (x >= 174) return gameSwitch::build;
  return gameSwitch::none;
}

int itemSlotAt(int x, int y) {
  if (x < kItemRowLeft || x > 305 || y < kItemRowTop || y > 115) return -1;
  return (x - kItemRowLeft) / kItemPitch;
}

}  // namespace qv
