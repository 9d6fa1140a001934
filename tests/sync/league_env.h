// The League client simulator (tools/sim/league_sim.py) as a test sees it:
// the common simulator view plus its seeds, its lockfile and what it expects
// the program to make of its default history.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/json.h"
#include "support/sim_env.h"

namespace qv::test {

struct leagueSim {
  runningSim Base;
  std::string SeedPath;
  std::string ExpectedPath;
  std::string LockfilePath;

  bool seed(std::string_view json) const {
    return replaceSimFile(SeedPath, json);
  }
  std::string lockfile() const { return readWholeFile(LockfilePath).value_or(""); }
  // What it expects the program to make of its history: "records", "ignored", "pending".
  jsonValue expected() const { return jsonValue::parse(readWholeFile(ExpectedPath).value_or("{}")); }

  // The targets (path and query) of every request so far, in arrival order.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : Base.requests()) out.push_back(r.Target);
    return out;
  }
};

// The game ids of an expectation (an object keyed by id) or of a state's map.
inline std::set<std::string> keysOf(const jsonValue& object) {
  std::set<std::string> keys;
  if (object.is_object()) {
    for (const auto& [k, v] : object.items()) keys.insert(k);
  }
  return keys;
}
template <typename Map>
std::set<std::string> keysOf(const Map& map) {
  std::set<std::string> keys;
  for (const auto& [k, v] : map) keys.insert(k);
  return keys;
}

inline std::optional<leagueSim> findLeagueSim() {
  auto base = findSim("league");
  const char* seed = std::getenv("QV_SIM_LEAGUE_SEED");
  const char* expected = std::getenv("QV_SIM_LEAGUE_EXPECTED");
  const char* lockfile = std::getenv("QV_SIM_LEAGUE_LOCKFILE");
  if (!base || !seed || !expected || !lockfile) return std::nullopt;
  return leagueSim{std::move(*base), hostPath(seed), hostPath(expected), hostPath(lockfile)};
}

}  // namespace qv::test
