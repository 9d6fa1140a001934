#include "ui/ui_core.h"

#include <memory>

namespace qv {

sharedSnapshot uiCore::takeSnapshot() {
  // Nothing changed since the current one: it is still what there is to show.
  if (current_ && current_->Sources == sources_.changes()) return current_;
  auto s = std::make_shared<surfaceSnapshot>();
  // The counts first: a change that lands while the copies are made moves
  // its count past these, so the next snapshot copies it again.
  s->Sources = sources_.changes();
  sources_.fill(*s);
  s->Generation = ++generation_;
  current_ = s;
  return current_;
}

}  // namespace qv
