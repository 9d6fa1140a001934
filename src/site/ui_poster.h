// How a task wakes the UI thread: PostMessageW(mainWindow, message, 0, 0) on
// Windows (the numbers are in base/window_messages.h); a recording fake in
// tests. post must not block.
#pragma once

namespace qv {

class uiPoster {
 public:
  virtual ~uiPoster() = default;
  virtual void post(unsigned message) = 0;
};

}  // namespace qv
