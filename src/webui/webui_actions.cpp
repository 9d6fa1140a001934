#include "webui/webui_actions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <exception>
#include <vector>

#include "base/log.h"
#include "base/text.h"

namespace qv {

namespace {

// The page's argument as JSON, or nothing when it gave none or it is not JSON.
std::optional<jsonValue> parsedValue(std::string_view raw) {
  if (raw.empty()) return std::nullopt;
  auto parsed = parseJson(raw);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// The argument as text: only a JSON string counts.
std::string valueText(const std::optional<jsonValue>& value) {
  if (!value || !value->is_string()) return {};
  return value->get<std::string>();
}

// A whole decimal integer and nothing else ("90", "-5"); not "90.0", " 90"
// or "+90".
std::optional<int> decimalInteger(std::string_view text) {
  int v = 0;
  const auto* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  if (text.empty() || r.ec != std::errc{} || r.ptr != end) return std::nullopt;
  return v;
}

// An integer member of the error report; anything else counts as 0.
long long reportNumber(const jsonValue& report, const char* key) {
  if (!report.is_object()) return 0;
  const auto it = report.find(key);
  if (it == report.end()) return 0;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number_unsigned()) {
    const auto v = it->get<unsigned long long>();
    return v > static_cast<unsigned long long>(LLONG_MAX) ? 0 : static_cast<long long>(v);
  }
  return 0;
}

}  // namespace

std::optional<webAction> decodeWebAction(std::string_view text) {
  std::string sanitized;
  if (!isValidUtf8(text)) {
    sanitized = sanitizeUtf8(text);
    text = sanitized;
  }
  // The members of the outer object in the order written, so that a later
  // duplicate (in any letter case) wins.
  std::vector<std::string> order;
  jsonValue parsed;
  try {
    parsed = jsonValue::parse(
        text.begin(), text.end(),
        [&order](int depth, jsonValue::parse_event_t event, jsonValue& parsedKey) {
          if (depth == 1 && event == jsonValue::parse_event_t::key) order.push_back(parsedKey.get<std::string>());
          return true;
        },
        false);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!parsed.is_object()) return std::nullopt;
  const jsonValue* action = nullptr;
  const jsonValue* value = nullptr;
  for (const auto& key : order) {
    const auto it = parsed.find(key);
    if (it == parsed.end()) continue;
    if (equalFold(key, "action")) action = &*it;
    if (equalFold(key, "value")) value = &*it;
  }
  webAction out;
  if (action != nullptr && !action->is_null()) {
    if (!action->is_string()) return std::nullopt;
    out.Action = action->get<std::string>();
  }
  if (value != nullptr && !value->is_null()) {
    auto raw = encodeJson(*value);
    if (!raw) return std::nullopt;
    out.Value = std::move(*raw);
  }
  return out;
}

bool isPairingCode(std::string_view code) {
  if (code.size() < 12 || code.size() > 14) return false;
  for (const char c : code) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '-') return false;
  }
  return true;
}

void webActionQueue::offer(webAction action) {
  if (queue_.trySend(std::move(action))) poster_.post(kWebActionMessage);
  // A full queue loses the action: the page repeats what matters (ready).
}

bool webActionQueue::withinBurst(const std::string& action) {
  static constexpr std::string_view kOutside[] = {"site", "licenses", "overlay", "opacity", "sync", "pair", "random"};
  if (std::find(std::begin(kOutside), std::end(kOutside), action) == std::end(kOutside)) return true;
  const auto now = now_();
  auto& times = taken_[action];
  while (!times.empty() && now - times.front() >= kActionBurstWindow) times.pop_front();
  if (times.size() >= kActionBurst) {
    if (dropping_.insert(action).second) startupLog().logf(kActionsDroppedFormat, action.c_str());
    return false;
  }
  times.push_back(now);
  dropping_.erase(action);
  return true;
}

void webActionQueue::onWebMessage(std::string_view text, bool webStarting) {
  if (text.size() > kWebMessageLimit) return;
  auto action = decodeWebAction(text);
  if (!action) return;
  if (!withinBurst(action->Action)) return;
  if (action->Action == "ready" && webStarting) startupLog().log(kReadyReceivedLine);
  offer(std::move(*action));
}

bool webActionQueue::onWebKey(unsigned virtualKey, bool ctrlDown) {
  if (virtualKey == kVirtualKeyF5 || (virtualKey == kVirtualKeyR && ctrlDown)) {
    // Handled even when the queue is full: the page must never reload.
    offer(webAction{"refresh", ""});
    return true;
  }
  return false;
}

void handleWebAction(uiState& ui, webActionHost& host, std::string_view action, std::string_view value) {
  if (ui.shuttingDown) return;
  const std::optional<jsonValue> parsed = parsedValue(value);
  const std::string text = valueText(parsed);

  if (action == "tab") {
    if (text.size() != 1 || text[0] < '0' || text[0] > '4') return;
    ui.currentTab = static_cast<overlayTab>(text[0] - '0');
    ui.buildPlayer.clear();
    ui.pageIndex = 0;
    host.requestOverlay(false);
    host.overlayRepaint();
  } else if (action == "player") {
    if (text.empty()) return;
    const overlayContent content = host.overlayData();
    bool known = false;
    for (const auto& p : content.Players) known = known || p.Name == text;
    if (!known) return;
    ui.buildPlayer = text;
    ui.currentTab = overlayTab::player;
    host.requestOverlay(false);
    host.overlayRepaint();
  } else if (action == "myHistory") {
    const dashboard d = host.currentDashboard();
    if (d.Connected) {
      ui.buildPlayer = d.PlayerKey;
      ui.currentTab = overlayTab::player;
    } else {
      ui.currentTab = overlayTab::profile;
      ui.showPair = true;
    }
    host.requestOverlay(false);
    host.overlayRepaint();
  } else if (action == "refresh") {
    host.requestOverlay(true);
    host.publishWebUI();
  } else if (action == "collapse") {
    ui.collapsed = !ui.collapsed;
    host.overlayRepaint();
  } else if (action == "hide") {
    host.hideToTray();
    host.syncWebUI();
  } else if (action == "drag") {
    if (!ui.overlayMode) host.dragWindow();
  } else if (action == "overlay") {
    if (parsed && parsed->is_boolean()) host.setOverlayMode(parsed->get<bool>());
  } else if (action == "opacity" || action == "opacityPreview") {
    const auto percent = decimalInteger(text);
    if (!percent || !ui.overlayMode) return;
    host.setOverlayOpacity(*percent, action == "opacity");
  } else if (action == "sync") {
    host.enqueue("sync");
  } else if (action == "pair") {
    // Not trimmed here: the page trims, and the length counts bytes.
    if (isPairingCode(text)) host.enqueue("pair:" + text);
  } else if (action == "cancelPair") {
    ui.showPair = false;
    host.overlayRepaint();
  } else if (action == "changeAccount") {
    ui.showPair = true;
    host.overlayRepaint();
  } else if (action == "random") {
    if (ui.currentTab == overlayTab::championship) host.startRandom();
  } else if (action == "dismissRandom") {
    host.dismissRandom();
    host.overlayRepaint();
  } else if (action == "site") {
    host.launchSite();
  } else if (action == "licenses") {
    host.showLicenses();
  } else if (action == "ready") {
    if (ui.webStarting && host.webHostHasController()) host.goLive();
  } else if (action == "uiError") {
    if (!ui.webStarting) return;
    const jsonValue report = parsed.value_or(jsonValue());
    host.failWebUI("script", stringPrintf(kScriptFailedFormat, reportNumber(report, "line"),
                                          reportNumber(report, "column")));
  }
}

void handleWebActions(webActionQueue& queue, uiState& ui, webActionHost& host) {
  while (auto action = queue.next()) handleWebAction(ui, host, action->Action, action->Value);
}

}  // namespace qv
