// The site simulator (tools/sim/site_sim.py) as a test sees it: the common
// simulator view plus its seed file and its store of received games.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "support/sim_env.h"

namespace qv::test {

struct siteSim {
  runningSim Base;
  std::string SeedPath;
  std::string StorePath;

  const std::string& url() const { return Base.Url; }

  // Replaces the seeds (accounts, codes, roster) with this JSON object.
  bool seed(std::string_view json) const {
    return replaceSimFile(SeedPath, json);
  }
  bool rules(std::string_view json) const { return Base.setRules(json); }
  // No misbehaviour rules and these seeds ("{}": the simulator's defaults).
  bool reset(std::string_view seedJson = "{}") const { return rules("[]") && seed(seedJson); }

  // How many requests for this target (path and query) arrived so far.
  int count(std::string_view target) const {
    int n = 0;
    for (const auto& r : Base.requests()) n += r.Target == target ? 1 : 0;
    return n;
  }
  std::optional<recordedRequest> last(std::string_view target) const {
    std::optional<recordedRequest> found;
    for (auto& r : Base.requests()) {
      if (r.Target == target) found = std::move(r);
    }
    return found;
  }
};

// The site simulator of this test run, or nothing when the binary runs alone.
inline std::optional<siteSim> findSiteSim() {
  auto base = findSim("site");
  const char* seed = std::getenv("QV_SIM_SITE_SEED");
  const char* store = std::getenv("QV_SIM_SITE_STORE");
  if (!base || !seed || !store) return std::nullopt;
  return siteSim{std::move(*base), hostPath(seed), hostPath(store)};
}

// A 64-character token made from a short name, as the site would issue.
inline std::string tokenFor(std::string_view name) {
  std::string t(name);
  while (t.size() < 64) t += '0' + static_cast<char>(t.size() % 10);
  return t.substr(0, 64);
}

}  // namespace qv::test

