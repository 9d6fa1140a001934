#include "webui/webui_actions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <exception>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "webui/webui_state.h"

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

void webActionQueue::offer(webAction action) {
  if (queue_.trySend(std::move(action))) poster_.post(kWebActionMessage);
  // A full queue loses the action: the page repeats what matters (ready).
}

bool webActionQueue::withinBurst(const std::string& action) {
  static constexpr std::string_view kOutside[] = {"site", "licenses", "overlay", "opacity", "sync", "pair", "random",
                                                 "retryGame", "createLobby", "joinTeam"};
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

namespace {

// A tab number the page may send: "0" to "4".
std::optional<overlayTab> tabValue(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '4') return std::nullopt;
  return static_cast<overlayTab>(text[0] - '0');
}

void opacityAction(const webActionCall& c, bool persist) {
  if (const auto percent = decimalInteger(c.Text)) setOpacity(c.Core, *percent, persist);
}

// The page has each row's name as it was published, cut when long: the row
// it means is the first whose name, cut the same way, is the one posted.
// Anything else goes on as sent, for openPlayer to judge.
void openShownPlayer(const webActionCall& c) {
  std::string name = c.Text;
  {
    const sharedSnapshot shown = c.Core.currentSnapshot();
    const auto& players = shown->Content.Players;
    const auto row = std::ranges::find_if(players, [&](const boardPlayer& p) { return webName(p.Name) == c.Text; });
    if (row != players.end()) name = row->Name;
  }
  openPlayer(c.Core, name);
}

}  // namespace

const std::map<std::string, webActionHandler, std::less<>>& webActionTable() {
  static const std::map<std::string, webActionHandler, std::less<>> table{
      {"tab",
       [](const webActionCall& c) {
         if (const auto tab = tabValue(c.Text)) openTab(c.Core, *tab);
       }},
      {"player", openShownPlayer},
      {"back", [](const webActionCall& c) { backToBoard(c.Core); }},
      {"myHistory", [](const webActionCall& c) { openMyHistory(c.Core); }},
      {"journal", [](const webActionCall& c) { openJournal(c.Core); }},
      {"retryGame",
       [](const webActionCall& c) {
         // The game's id as published; retryGame takes only one the journal shown holds.
         if (c.Value && c.Value->is_string()) retryGame(c.Core, c.Text, "page");
       }},
      {"refresh", [](const webActionCall& c) { refreshNow(c.Core); }},
      {"collapse", [](const webActionCall& c) { toggleCollapse(c.Core); }},
      {"hide", [](const webActionCall& c) { hideWindow(c.Core); }},
      {"drag", [](const webActionCall& c) { dragWindow(c.Core); }},
      {"overlay",
       [](const webActionCall& c) {
         if (c.Value && c.Value->is_boolean()) setOverlayMode(c.Core, c.Value->get<bool>());
       }},
      {"opacity", [](const webActionCall& c) { opacityAction(c, true); }},
      {"opacityPreview", [](const webActionCall& c) { opacityAction(c, false); }},
      {"sync", [](const webActionCall& c) { syncNow(c.Core, "page"); }},
      {"pair",
       [](const webActionCall& c) {
         // The page checks the code first; one that is not a code anyway is
         // refused here as the panel refuses it.
         if (!c.Text.empty()) pairWithCode(c.Core, c.Text, "page");
       }},
      {"cancelPair", [](const webActionCall& c) { cancelPairing(c.Core); }},
      {"changeAccount", [](const webActionCall& c) { openPairingField(c.Core); }},
      {"random", [](const webActionCall& c) { askRandom(c.Core); }},
      {"dismissRandom", [](const webActionCall& c) { dismissRandom(c.Core); }},
      {"createLobby", [](const webActionCall& c) { createLobby(c.Core); }},
      {"joinTeam",
       [](const webActionCall& c) {
         // "1" or "2" as published; joinLobbyTeam takes only the user's drawn side.
         if (c.Text == "1" || c.Text == "2") joinLobbyTeam(c.Core, c.Text[0] - '0');
       }},
      {"site", [](const webActionCall& c) { openSite(c.Core); }},
      {"licenses", [](const webActionCall& c) { openLicenses(c.Core); }},
      {"ready",
       [](const webActionCall& c) {
         if (c.Core.ui().webStarting && c.Lifecycle != nullptr && c.Lifecycle->hasController()) c.Lifecycle->goLive();
       }},
      {"uiError",
       [](const webActionCall& c) {
         if (!c.Core.ui().webStarting || c.Lifecycle == nullptr) return;
         const jsonValue report = c.Value.value_or(jsonValue());
         c.Lifecycle->failWebUI("script", stringPrintf(kScriptFailedFormat, reportNumber(report, "line"),
                                                       reportNumber(report, "column")));
       }},
  };
  return table;
}

void handleWebAction(uiCore& core, webLifecycle* lifecycle, std::string_view action, std::string_view value) {
  if (core.ui().shuttingDown) return;
  const auto& table = webActionTable();
  const auto it = table.find(action);
  if (it == table.end()) return;
  const std::optional<jsonValue> parsed = parsedValue(value);
  const std::string text = valueText(parsed);
  it->second(webActionCall{core, lifecycle, parsed, text});
}

void handleWebActions(webActionQueue& queue, uiCore& core, webLifecycle* lifecycle) {
  while (auto action = queue.next()) handleWebAction(core, lifecycle, action->Action, action->Value);
}

}  // namespace qv
