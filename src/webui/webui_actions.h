// What the page asks the program to do. The page never changes program state
// itself: every click posts an action (a string holding the JSON text of
// {"action", "value"}), which the host's callbacks only queue, and the UI
// thread carries out later from the message loop (msgWebAction), outside
// the browser's own call.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/concurrency.h"
#include "base/window_messages.h"
#include "base/json.h"
#include "ui/ui_actions.h"
#include "ui/ui_core.h"
#include "ui/ui_state.h"

namespace qv {

inline constexpr unsigned kWebActionMessage = msgWebAction;
// Longer page messages are dropped unread.
inline constexpr std::size_t kWebMessageLimit = 4096;
inline constexpr std::size_t kWebActionRoom = 16;
// Virtual keys the host turns into "refresh" instead of a page reload.
inline constexpr unsigned kVirtualKeyF5 = 0x74;
inline constexpr unsigned kVirtualKeyR = 0x52;

inline constexpr const char* kReadyReceivedLine = "CSS ready message received";
// Actions that reach outside the window (a browser window, a file, the disk,
// the log, the site) are taken at most kActionBurst times each within any
// kActionBurstWindow: far more than anyone clicks, and a page that posts
// them without end does no more than that.
inline constexpr std::size_t kActionBurst = 10;
inline constexpr std::chrono::seconds kActionBurstWindow{2};
inline constexpr const char* kActionsDroppedFormat = "page action %s dropped: posted too often";
inline constexpr const char* kScriptFailedFormat = "embedded JavaScript failed at line %lld, column %lld";

struct webAction {
  std::string Action;  // compared exactly
  std::string Value;   // the argument's JSON text; empty when none was given
  bool operator==(const webAction&) const = default;
};

// The page's message as an action: a JSON object whose keys "action" and
// "value" are matched without regard to case (a later duplicate wins, other
// keys are ignored). Nothing for anything else.
std::optional<webAction> decodeWebAction(std::string_view text);

// The queue between the browser's callbacks and the UI thread.
class webActionQueue {
 public:
  using steadyClock = std::function<std::chrono::steady_clock::time_point()>;

  // poster wakes the UI thread with msgWebAction; now times the bursts.
  explicit webActionQueue(uiPoster& poster, steadyClock now = std::chrono::steady_clock::now)
      : poster_(poster), now_(std::move(now)) {}

  // The host's message callback. webStarting: the interface is still
  // starting (a "ready" then gets its log line). An action beyond its burst
  // is dropped, with one log line until one of its kind is taken again.
  void onWebMessage(std::string_view text, bool webStarting);
  // The host's key callback for every key-down: true when handled (the page
  // never sees it). F5 with any modifiers and Ctrl+R refresh the state
  // instead of reloading the page.
  bool onWebKey(unsigned virtualKey, bool ctrlDown);

  // UI thread: the oldest queued action.
  std::optional<webAction> next() { return queue_.tryReceive(); }
  std::size_t size() const { return queue_.size(); }

 private:
  void offer(webAction action);
  // False when an action with effects outside the window came too often.
  bool withinBurst(const std::string& action);

  uiPoster& poster_;
  steadyClock now_;
  // The times the actions with outside effects were last taken, by name.
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> taken_;
  std::set<std::string> dropping_;  // logged as dropped, none taken since
  boundedQueue<webAction> queue_{kWebActionRoom};
};

// What only the browser host knows: its controller, going live and failing
// an attempt.
class webLifecycle {
 public:
  virtual ~webLifecycle() = default;
  virtual bool hasController() = 0;
  virtual void goLive() = 0;
  virtual void failWebUI(const std::string& stage, const std::string& error) = 0;
};

// The page's actions by name, each ending in the UI core's action (or, for
// the start-up ones, in the lifecycle). The argument is the page's JSON
// value, parsed; text is that value when it is a JSON string, else empty.
struct webActionCall {
  uiCore& Core;
  webLifecycle* Lifecycle;  // nothing before the host exists
  const std::optional<jsonValue>& Value;
  const std::string& Text;
};
using webActionHandler = void (*)(const webActionCall& call);
const std::map<std::string, webActionHandler, std::less<>>& webActionTable();

// UI thread: carries out one action. Unknown names and actions whose
// condition fails are ignored without a trace.
void handleWebAction(uiCore& core, webLifecycle* lifecycle, std::string_view action,
                     std::string_view value);

// UI thread, on msgWebAction: every action queued by now, in order.
void handleWebActions(webActionQueue& queue, uiCore& core, webLifecycle* lifecycle);

}  // namespace qv
