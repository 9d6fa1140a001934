/*
 * Serves a minimal document that keeps posting "ready", and turns that message into a queued
 * action. message() checks and queues it, then posts msgWebAction; handleActions() later drains
 * the queue and calls goLive_, so going live never runs inside message() itself.
 */
#include "webui/placeholder_page.h"

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "shell/messages.h"

namespace qv {

namespace {

constexpr std::size_t kMessageLimit = 4096;
constexpr std::size_t kQueueRoom = 16;

constexpr const char* kDocument = R"HTML(<!doctype html>
<html lang="ro"><head><meta charset="utf-8"><title>Quarvelin</title>
<style>html,body{margin:0;height:100%;background:#0D1318;color:#E6E8EF;font:13px "Segoe UI",sans-serif}
body{display:flex;align-items:center;justify-content:center}</style></head>
<body><div>Quarvelin</div>
<script>
(function () {
  var view = window.chrome && window.chrome.webview;
  var hasState = false;
  function ready() { if (view) view.postMessage(JSON.stringify({action: "ready"})); }
  window.quarvelinReady = ready;
  window.quarvelinUpdate = function () { hasState = true; };
  window.quarvelinLogo = function () {};
  ready();
  var timer = setInterval(function () { if (hasState) clearInterval(timer); else ready(); }, 500);
})();
</script></body></html>
)HTML";

}  // namespace

std::string placeholderPage::html() { return kDocument; }

void placeholderPage::message(const std::string& text) {
  if (text.size() > kMessageLimit) return;
  // With exceptions turned off, malformed JSON gives a discarded value, which is not an object and
  // so is dropped below.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) return;
  std::string action;
  for (const auto& [key, value] : parsed.items()) {
    // items() goes in sorted key order and capitals sort first, so with both "Action" and "action"
    // present, "action" wins.
    if (value.is_string() && equalFold(key, "action")) action = value.get<std::string>();
  }
  // With 16 waiting, another "ready" is dropped without a post.
  if (action != "ready" || queue_.size() >= kQueueRoom) return;
  queue_.push_back(action);
  poster_.post(msgWebAction);
}

void placeholderPage::handleActions() {
  while (!queue_.empty()) {
    const std::string action = std::move(queue_.front());
    queue_.pop_front();
    if (action == "ready" && goLive_) goLive_();
  }
}

}  // namespace qv
