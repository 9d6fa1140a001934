// A sync pass, up to the League client: the pairing and the site configuration.
#include <chrono>

#include "sync/engine.h"

namespace qv {

namespace {

// The configuration is fetched again at most this often (and after pairing or a 401).
constexpr auto kConfigMaxAge = std::chrono::seconds(300);

}  // namespace

result<void> engine::cycle() {
  journalFlushed_ = false;
  if (token.empty()) {
    report(kNotPairedText);
    flushJournal();
    return {};
  }
  auto passed = refreshConfig();
  if (passed) passed = leaguePass();
  // The next pass is half a minute away: a connection kept that long holds
  // memory on both sides and is likely stale by then. Within a pass every
  // request shares one.
  http.closeIdle();
  // Wherever the pass ended, after its last save of state.json (a pass that
  // ran to its end has done it before its last status line).
  flushJournal();
  return passed;
}

result<void> engine::refreshConfig() {
  if (now() - configTime <= kConfigMaxAge) return {};
  // Decoded over what is held: absent fields keep their values. The aliases
  // held are this reply's and the previous reply's (this one's values win):
  // an alias the site leaves out once is not lost at once, and a site that
  // sends new ones every time cannot make them grow without end.
  remoteConfig next = config;
  next.Aliases.clear();
  if (auto got = requestJSON(ctx, http, "GET", endpoint + "/api/sync/config", token, nullptr, &next); !got) {
    return got;
  }
  std::map<std::string, std::string> replied = next.Aliases;
  for (const auto& [alias, name] : lastAliases) next.Aliases.try_emplace(alias, name);
  lastAliases = std::move(replied);
  config = std::move(next);
  configTime = now();
  state.Owner = config.Owner;
  state.Discord = config.Discord;
  state.RiotName = config.GameName;
  return persist();
}

}  // namespace qv
