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
  // Decoded over what is held: absent fields keep their values, and aliases
  // are added to the known ones rather than replacing them.
  remoteConfig next = config;
  next.Aliases.clear();
  if (auto got = requestJSON(ctx, http, "GET", endpoint + "/api/sync/config", token, nullptr, &next); !got) {
    return got;
  }
  for (const auto& [alias, name] : config.Aliases) next.Aliases.try_emplace(alias, name);
  config = std::move(next);
  configTime = now();
  state.Owner = config.Owner;
  state.Discord = config.Discord;
  state.RiotName = config.GameName;
  return persist();
}

}  // namespace qv
