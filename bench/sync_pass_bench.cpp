// One deep sync pass (five history pages of 20 games, 20 games fetched,
// normalized and uploaded) against the League client and site simulators:
// this process's CPU time per pass and its peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/json.h"
#include "support/sim_env.h"
#include "sync/engine.h"

namespace {

std::string getenvOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  std::error_code ec;
  std::filesystem::rename(path + ".tmp", path, ec);
  return !ec;
}

// 100 games in the history; ten roster players each, in the new shape.
qv::jsonValue history() {
  qv::jsonValue games = qv::jsonValue::array();
  const char* names[] = {"Ana", "Bogdan", "Cezar", "Dana", "Emil", "Flavia", "Gelu", "Horia", "Ioana", "Jean"};
  for (int id = 100; id >= 1; --id) {
    qv::jsonValue g = {{"gameId", 50000 + id}, {"gameCreation", 1772900000000 + id * 60000LL}, {"gameDuration", 1700},
                  {"gameType", "CUSTOM_GAME"}, {"gameMode", "CLASSIC"}, {"participants", qv::jsonValue::array()}};
    for (int seat = 0; seat < 10; ++seat) {
      qv::jsonValue p = {{"participantId", seat + 1}, {"teamId", seat % 2 ? 200 : 100}, {"championId", seat + 1},
                    {"riotIdGameName", names[seat]}, {"riotIdTagline", "EUW"}, {"win", seat % 2 == 0},
                    {"kills", seat}, {"deaths", 3}, {"assists", 7}, {"goldEarned", 11000}, {"item0", 3020},
                    {"totalMinionsKilled", 180}, {"neutralMinionsKilled", 12}, {"totalTimeCCDealt", 14.5}};
      g["participants"].push_back(p);
    }
    games.push_back(g);
  }
  return games;
}

void BM_DeepPass(benchmark::State& st) {
  auto league = qv::test::findSim("league");
  auto site = qv::test::findSim("site");
  if (!league || !site) {
    st.SkipWithError("run beside the league and site simulators (tools/sim/harness.py)");
    return;
  }
  const std::string token(64, 'b');
  writeText(getenvOr("QV_SIM_SITE_SEED"),
            R"({"players":["Ana","Bogdan","Cezar","Dana","Emil","Flavia","Gelu","Horia","Ioana","Jean"],"accounts":{")" +
                token + R"(":{"summoner_name":"Ana","discord_username":"ana"}},"codes":{}})");
  qv::jsonValue champions = qv::jsonValue::array();
  for (int i = 1; i <= 10; ++i) champions.push_back({{"id", i}, {"alias", "Champion" + std::to_string(i)}});
  qv::jsonValue seed = {{"summoner", {{"gameName", "Ana"}, {"puuid", "p-ana"}, {"tagLine", "EUW"}}},
                   {"phase", "None"}, {"champions", champions}, {"games", history()}, {"history", "puuid"}};
  writeText(getenvOr("QV_SIM_LEAGUE_SEED"), seed.dump());
  const std::string lockfile = qv::test::readWholeFile(getenvOr("QV_SIM_LEAGUE_LOCKFILE")).value_or("");
  const std::string root = league->rootPem();
  const auto dir = std::filesystem::temp_directory_path() / "qv-bench-pass";
  ::setenv("QV_PROTECT_KEY_DIR", (dir / "keys").c_str(), 1);

  for (auto _ : st) {
    st.PauseTiming();
    std::filesystem::remove_all(dir);
    qv::engine e;
    e.path = (dir / "state.json").string();
    e.token = token;
    e.endpoint = site->Url;
    e.discover = [&] { return qv::clientFromLockfile(lockfile, root); };
    st.ResumeTiming();
    auto done = e.cycle();
    if (!done) {
      st.SkipWithError(done.error().text().c_str());
      break;
    }
    if (e.state.Done.size() != 20 || e.state.Pending.size() != 80) {
      st.SkipWithError("the pass did not fetch 20 games out of 100");
      break;
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  st.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_DeepPass)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
