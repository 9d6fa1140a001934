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

}  // namespace qv
