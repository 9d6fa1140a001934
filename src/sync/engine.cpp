#include "sync/engine.h"

namespace qv {

result<void> engine::persist() {
  if (auto saved = saveState(path, state); !saved) return saved;
  notify();
  return {};
}

void engine::notify() {
  if (changed) changed(state, !token.empty());
}

}  // namespace qv
