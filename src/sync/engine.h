// The sync engine: the paired account, the stored state and the caches of the
// running program. Only the sync worker touches it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <string>

#include "base/error.h"
#include "base/http.h"
#include "base/time_format.h"
#include "sync/league_client.h"
#include "sync/remote_config.h"
#include "sync/site_client.h"
#include "sync/state.h"

namespace qv {

inline constexpr const char* kNotPairedText = "Introdu un cod generat cu /sync în Discord.";
inline constexpr const char* kWaitingForLeagueText = "Aștept să deschizi League of Legends.";

QV_FIXED_ERROR(errPairCode, "Cod invalid sau expirat. Generează unul nou cu /sync.");
QV_FIXED_ERROR(errPairReply, "Răspuns de conectare invalid.");
QV_FIXED_ERROR(errPairProtect, "Windows nu a putut proteja cheia de conectare.");

// Site tokens are exactly this long.
inline constexpr std::size_t kTokenSize = 64;

struct engine {
  // The League identity last confirmed to the site (puuid, NUL, name, '#',
  // tag); empty after start and after pairing.
  std::string identitySignature;
  std::stop_token ctx;       // every request of the engine is bound to it
  std::string path;          // state.json
  std::string token;         // in memory only; empty = not paired or refused
  std::string endpoint;      // site origin, no trailing slash
  ::qv::state state;         // its four maps are never null
  HttpClient http = cloudClient();
  remoteConfig config;
  TimePoint configTime{};    // zero: fetch on the next pass
  TimePoint historyTime{};   // zero: deep history scan on the next pass
  std::map<std::int64_t, std::string> champions;
  leagueDiscovery discover = noLeagueDiscovery;
  std::function<void(const std::string&)> status;
  std::function<void(const ::qv::state&, bool connected)> changed;  // may be empty
  Clock now = systemClock();

  // One sync pass; an error ends it and becomes the status line.
  [[nodiscard]] Status cycle();
  // Exchanges a one-time code for the token and stores it.
  [[nodiscard]] Status pair(const std::string& code);
  // Saves the state and, on success, tells the surface.
  [[nodiscard]] Status persist();
  // Tells the surface the state and whether a token is held.
  void notify();

 private:
  void report(const std::string& text) {
    if (status) status(text);
  }
  // Pass steps that need no League client.
  [[nodiscard]] Status refreshConfig();
  // The rest of the pass, from finding the League client on.
  [[nodiscard]] Status leaguePass();
};

}  // namespace qv
