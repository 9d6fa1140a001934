// The sync worker's memory across restarts: which account is paired (its
// token protected for the current user), which games the site confirmed,
// which were judged ineligible and which still wait. Kept in state.json.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.h"
#include "base/json.h"

namespace qv {

// Version 0 and 1 files keep their pending and ignored games but lose the
// confirmed ones, the receipts, the last sync and the total on first load.
inline constexpr int kStateVersion = 2;

inline constexpr const char* kStateDamagedText =
    "Fișierul local este deteriorat. Datele existente au fost păstrate.";

struct state {
  std::string Discord;
  std::string RiotName;
  int Version = kStateVersion;
  std::string Owner;
  std::map<std::string, std::string> Receipts;  // game id -> first upload verdict
  std::string ProtectedToken;                   // Base64 of the protected token bytes
  std::map<std::string, std::int64_t> Done;     // game id -> Unix seconds confirmed
  std::map<std::string, std::string> Ignored;   // game id -> roster signature
  std::map<std::string, std::int64_t> Pending;  // game id -> Unix seconds of last attempt (0: never)
  std::string LastSync;                         // "07.03.2026 21:05", local time
  std::int64_t Total = 0;

  static constexpr auto jsonFields() {
    return std::tuple{
        jsonField("discord_username", &state::Discord, omitEmpty),
        jsonField("riot_name", &state::RiotName, omitEmpty),
        jsonField("version", &state::Version),
        jsonField("owner", &state::Owner, omitEmpty),
        jsonField("receipts", &state::Receipts),
        jsonField("protected_token", &state::ProtectedToken, omitEmpty),
        jsonField("done", &state::Done),
        jsonField("ignored", &state::Ignored),
        jsonField("pending", &state::Pending),
        jsonField("last_sync", &state::LastSync, omitEmpty),
        jsonField("total", &state::Total),
    };
  }

  bool operator==(const state&) const = default;
};

// Version 2, empty strings, total 0, four empty maps.
inline state freshState() { return state{}; }

struct loadedState {
  state State;                // always usable, even with an error
  std::string Token;          // the token in clear text; empty when there is none
  std::optional<error> Err;   // why the state or the token could not be read; nothing when all was read
};

// Reads state.json. A missing file is a first run (fresh state, no error).
// A file that cannot be read or parsed gives a fresh state and the error, and
// is not touched. A token that cannot be decoded or unprotected leaves the
// rest of the state in place and reports why.
loadedState loadState(const std::string& path);
// The same for the file's bytes, read already.
loadedState stateFromBytes(std::string_view bytes);

// The state as the file holds it: compact JSON, fields in declared order,
// map keys ascending.
[[nodiscard]] result<std::string> encodeState(const state& s);

// Writes the state whole to "<path>.tmp" and moves it over path, creating
// the folder (owner-only) first. beforeReplace is for tests: it runs between
// the two steps.
[[nodiscard]] result<void> saveState(const std::string& path, const state& s,
                               const std::function<void()>& beforeReplace = {});
// The same with the state already encoded by encodeState.
[[nodiscard]] result<void> saveStateBytes(const std::string& path, std::string_view bytes,
                                    const std::function<void()>& beforeReplace = {});

}  // namespace qv
