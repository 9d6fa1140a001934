// One deep sync pass (five history pages of 20 games, 20 games fetched,
// normalized and uploaded) against the League client and site simulators:
// this process's CPU time per pass, its peak resident memory, and where the
// CPU goes; and what keeping the sync journal adds to such a pass (100 games
// noted, one journal written).
//
// The breakdown multiplies what the pass did (connections the simulators
// accepted, replies it read, games it normalized, saves it made; all counted
// during the real pass) by what one of each costs, measured on the very
// replies the pass received. What is left over is the requests themselves
// over kept connections (encryption, curl, the copies in between).
#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/crypto.h"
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

const std::string kToken(64, 'b');
const std::string kGamesPath = "/lol-match-history/v1/games/";

// What the simulators and the engine saw during the passes, per pass.
struct passFacts {
  int passes = 0;
  int leagueConnections = 0;
  int siteConnections = 0;
  int leagueRequests = 0;
  int siteRequests = 0;
  int saves = 0;
  double userMs = 0;    // the pass's CPU in the program itself
  double kernelMs = 0;  // and in the kernel on its behalf
  std::vector<std::string> leagueTargets;  // of the last pass, in order
  qv::remoteConfig config;                 // after the last pass
  qv::state finalState;
  std::map<std::int64_t, std::string> champions;
};
passFacts facts;
// The journal a deep pass that kept one left (100 games, 20 uploaded).
qv::syncJournal passJournal;

struct simulators {
  qv::test::runningSim league;
  qv::test::runningSim site;
  std::string lockfile;
  std::string root;
};

std::optional<simulators> findSimulators() {
  auto league = qv::test::findSim("league");
  auto site = qv::test::findSim("site");
  if (!league || !site) return std::nullopt;
  return simulators{*league, *site, qv::test::readWholeFile(getenvOr("QV_SIM_LEAGUE_LOCKFILE")).value_or(""),
                    league->rootPem()};
}

void seedSimulators() {
  writeText(getenvOr("QV_SIM_SITE_SEED"),
            R"({"players":["Ana","Bogdan","Cezar","Dana","Emil","Flavia","Gelu","Horia","Ioana","Jean"],"accounts":{")" +
                kToken + R"(":{"summoner_name":"Ana","discord_username":"ana"}},"codes":{}})");
  qv::jsonValue champions = qv::jsonValue::array();
  for (int i = 1; i <= 10; ++i) champions.push_back({{"id", i}, {"alias", "Champion" + std::to_string(i)}});
  qv::jsonValue seed = {{"summoner", {{"gameName", "Ana"}, {"puuid", "p-ana"}, {"tagLine", "EUW"}}},
                   {"phase", "None"}, {"champions", champions}, {"games", history()}, {"history", "puuid"}};
  writeText(getenvOr("QV_SIM_LEAGUE_SEED"), seed.dump());
}

// How many times a file of this name was moved into the watched folder.
int movedIn(int watch, const std::string& name) {
  int count = 0;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    if (n <= 0) return count;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((ev->mask & IN_MOVED_TO) && ev->len > 0 && name == ev->name) ++count;
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
  }
}

double msBetween(const timeval& a, const timeval& b) {
  return static_cast<double>(b.tv_sec - a.tv_sec) * 1e3 + static_cast<double>(b.tv_usec - a.tv_usec) / 1e3;
}

void BM_DeepPass(benchmark::State& st) {
  auto sims = findSimulators();
  if (!sims) {
    st.SkipWithError("run beside the league and site simulators (tools/sim/harness.py)");
    return;
  }
  seedSimulators();
  const auto dir = std::filesystem::temp_directory_path() / "qv-bench-pass";
  ::setenv("QV_PROTECT_KEY_DIR", (dir / "keys").c_str(), 1);

  passFacts seen;
  for (auto _ : st) {
    st.PauseTiming();
    std::filesystem::remove_all(dir);
    const qv::test::simEvents leagueBefore = sims->league.events();
    const qv::test::simEvents siteBefore = sims->site.events();
    // Saves are counted where they land: each one creates state.json.tmp and
    // moves it over state.json. (Watching the creations too keeps inotify
    // from folding the moves, which follow each other unread, into one.)
    std::filesystem::create_directories(dir);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
      st.SkipWithError("inotify is not available");
      break;
    }
    qv::engine e;
    e.path = (dir / "state.json").string();
    e.token = kToken;
    e.endpoint = sims->site.Url;
    e.discover = [&] { return qv::clientFromLockfile(sims->lockfile, sims->root); };
    rusage cpuBefore{}, cpuAfter{};
    getrusage(RUSAGE_SELF, &cpuBefore);
    st.ResumeTiming();
    auto done = e.cycle();
    st.PauseTiming();
    getrusage(RUSAGE_SELF, &cpuAfter);
    seen.userMs += msBetween(cpuBefore.ru_utime, cpuAfter.ru_utime);
    seen.kernelMs += msBetween(cpuBefore.ru_stime, cpuAfter.ru_stime);
    const int saves = movedIn(watch, "state.json");
    ::close(watch);
    if (!done) {
      st.SkipWithError(done.error().text().c_str());
      break;
    }
    if (e.state.Done.size() != 20 || e.state.Pending.size() != 80) {
      st.SkipWithError("the pass did not fetch 20 games out of 100");
      break;
    }
    const qv::test::simEvents leagueAfter = sims->league.events();
    const qv::test::simEvents siteAfter = sims->site.events();
    ++seen.passes;
    seen.leagueConnections += leagueAfter.Secured - leagueBefore.Secured;
    seen.siteConnections += siteAfter.Secured - siteBefore.Secured;
    seen.leagueRequests += static_cast<int>(leagueAfter.Requests.size() - leagueBefore.Requests.size());
    seen.siteRequests += static_cast<int>(siteAfter.Requests.size() - siteBefore.Requests.size());
    seen.saves += saves;
    seen.leagueTargets.clear();
    for (std::size_t i = leagueBefore.Requests.size(); i < leagueAfter.Requests.size(); ++i) {
      if (auto r = sims->league.request(leagueAfter.Requests[i].second)) seen.leagueTargets.push_back(r->Target);
    }
    seen.config = e.config;
    seen.finalState = e.state;
    seen.champions = e.champions;
    st.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  st.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (seen.passes == 0) return;
  const double n = seen.passes;
  st.counters["league_tls"] = seen.leagueConnections / n;
  st.counters["site_tls"] = seen.siteConnections / n;
  st.counters["league_requests"] = seen.leagueRequests / n;
  st.counters["site_requests"] = seen.siteRequests / n;
  st.counters["saves"] = seen.saves / n;
  facts = std::move(seen);
}
BENCHMARK(BM_DeepPass)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same pass without the journal and with it, in turns (each first every
// other time), so that a machine whose load comes and goes weighs on both
// alike: the CPU time (program and kernel) of each, and the journal's saves.
void BM_DeepPassJournalInTurns(benchmark::State& st) {
  auto sims = findSimulators();
  if (!sims) {
    st.SkipWithError("run beside the league and site simulators (tools/sim/harness.py)");
    return;
  }
  seedSimulators();
  const auto dir = std::filesystem::temp_directory_path() / "qv-bench-turns";
  ::setenv("QV_PROTECT_KEY_DIR", (dir / "keys").c_str(), 1);
  double ms[2] = {0, 0};
  int journalSaves = 0;
  long turn = 0;
  for (auto _ : st) {
    for (int k = 0; k < 2; ++k) {
      const bool withJournal = (turn + k) % 2 != 0;
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
        st.SkipWithError("inotify is not available");
        return;
      }
      qv::engine e;
      e.path = (dir / "state.json").string();
      e.token = kToken;
      e.endpoint = sims->site.Url;
      e.discover = [&] { return qv::clientFromLockfile(sims->lockfile, sims->root); };
      if (withJournal) e.journalPath = (dir / qv::kJournalFileName).string();
      rusage before{}, after{};
      getrusage(RUSAGE_SELF, &before);
      auto done = e.cycle();
      getrusage(RUSAGE_SELF, &after);
      journalSaves += movedIn(watch, qv::kJournalFileName);
      ::close(watch);
      if (!done || e.state.Done.size() != 20 || e.state.Pending.size() != 80) {
        st.SkipWithError("the pass did not fetch 20 games out of 100");
        return;
      }
      if (withJournal) {
        if (e.journal.Games.size() != 100) {
          st.SkipWithError("the journal does not hold the 100 games found");
          return;
        }
        passJournal = e.journal;
      }
      ms[withJournal ? 1 : 0] +=
          msBetween(before.ru_utime, after.ru_utime) + msBetween(before.ru_stime, after.ru_stime);
    }
    ++turn;
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["without_ms"] = ms[0] / n;
  st.counters["with_ms"] = ms[1] / n;
  st.counters["added_ms"] = (ms[1] - ms[0]) / n;
  st.counters["journal_saves"] = journalSaves / n;
}
BENCHMARK(BM_DeepPassJournalInTurns)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---- what one of each costs --------------------------------------------------

qv::httpRequest leagueGet(const simulators& s, const std::string& target) {
  const std::string password = [&] {
    // name:pid:port:password:https
    std::string_view t = s.lockfile;
    for (int i = 0; i < 3; ++i) t.remove_prefix(t.find(':') + 1);
    return std::string(t.substr(0, t.find(':')));
  }();
  qv::httpRequest r;
  r.Url = s.league.Url + target;
  r.Headers = {{"Authorization", "Basic " + qv::base64Encode("riot:" + password)}, {"Accept", "application/json"}};
  return r;
}

qv::httpRequest siteGet(const simulators& s) {
  qv::httpRequest r;
  r.Url = s.site.Url + "/api/sync/config";
  r.Headers = {{"User-Agent", "Quarvelin-bench"}, {"Authorization", "Bearer " + kToken}};
  return r;
}

// One small request on a connection of its own (new client, TLS handshake)
// or on a kept one: the difference is what a handshake costs.
void requestCost(benchmark::State& st, bool league, bool fresh) {
  auto sims = findSimulators();
  if (!sims) {
    st.SkipWithError("run beside the simulators");
    return;
  }
  seedSimulators();  // the site knows the token
  const qv::httpRequest request = league ? leagueGet(*sims, "/lol-gameflow/v1/gameflow-phase") : siteGet(*sims);
  const qv::httpTrust trust = qv::httpTrust::pinned(league ? sims->root : sims->site.rootPem());
  auto kept = std::make_unique<qv::httpClient>(trust, std::chrono::seconds(10));
  if (!fresh && !kept->send(request)) {
    st.SkipWithError("no answer");
    return;
  }
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  for (auto _ : st) {
    if (fresh) kept = std::make_unique<qv::httpClient>(trust, std::chrono::seconds(10));
    auto answer = kept->send(request);
    if (!answer || answer->Status != 200) {
      st.SkipWithError("no answer");
      break;
    }
  }
  getrusage(RUSAGE_THREAD, &after);
  // How much of it is the kernel's (sockets, polling) and how much ours.
  auto us = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
  const double n = static_cast<double>(st.iterations());
  if (n > 0) {
    st.counters["user_us"] = (us(after.ru_utime) - us(before.ru_utime)) / n;
    st.counters["kernel_us"] = (us(after.ru_stime) - us(before.ru_stime)) / n;
  }
}
void BM_LeagueRequestNewConnection(benchmark::State& st) { requestCost(st, true, true); }
void BM_LeagueRequestKeptConnection(benchmark::State& st) { requestCost(st, true, false); }
void BM_SiteRequestNewConnection(benchmark::State& st) { requestCost(st, false, true); }
void BM_SiteRequestKeptConnection(benchmark::State& st) { requestCost(st, false, false); }
BENCHMARK(BM_LeagueRequestNewConnection)->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(BM_LeagueRequestKeptConnection)->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(BM_SiteRequestNewConnection)->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(BM_SiteRequestKeptConnection)->Unit(benchmark::kMicrosecond)->Iterations(30);

// The League client's replies of the last pass, in the order it read them.
std::vector<std::string> passReplies() {
  static std::vector<std::string> bodies = [] {
    std::vector<std::string> out;
    auto sims = findSimulators();
    if (!sims) return out;
    qv::httpClient client(qv::httpTrust::pinned(sims->root), std::chrono::seconds(10));
    for (const std::string& target : facts.leagueTargets) {
      auto answer = client.send(leagueGet(*sims, target));
      if (answer && answer->Status == 200) out.push_back(std::move(answer->Body));
    }
    return out;
  }();
  return bodies;
}

// Reading every reply of a pass as the pass reads it: one JSON document each.
void BM_ParseReplies(benchmark::State& st) {
  const std::vector<std::string> bodies = passReplies();
  if (bodies.empty()) {
    st.SkipWithError("needs the deep pass first");
    return;
  }
  std::size_t bytes = 0;
  for (const auto& b : bodies) bytes += b.size();
  for (auto _ : st) {
    for (const std::string& body : bodies) {
      qv::jsonValue doc;
      if (!qv::decodeJson(body, doc)) st.SkipWithError("a reply does not parse");
      benchmark::DoNotOptimize(doc);
    }
  }
  st.counters["replies"] = static_cast<double>(bodies.size());
  st.counters["reply_KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ParseReplies)->Unit(benchmark::kMicrosecond);

// Normalizing the games the pass fetched.
void BM_NormalizeGames(benchmark::State& st) {
  std::vector<qv::jsonValue> games;
  const std::vector<std::string> bodies = passReplies();
  for (std::size_t i = 0; i < bodies.size() && i < facts.leagueTargets.size(); ++i) {
    if (facts.leagueTargets[i].starts_with(kGamesPath)) games.push_back(qv::jsonValue::parse(bodies[i]));
  }
  if (games.empty()) {
    st.SkipWithError("needs the deep pass first");
    return;
  }
  const qv::timePoint now = qv::fromUnixSeconds(1772913600 + 86400);
  for (auto _ : st) {
    for (const auto& g : games) {
      auto m = qv::normalize(g, facts.champions, facts.config, now);
      benchmark::DoNotOptimize(m);
    }
  }
  st.counters["games"] = static_cast<double>(games.size());
}
BENCHMARK(BM_NormalizeGames)->Unit(benchmark::kMicrosecond);

// The roster signature: the one hash of a pass.
void BM_RosterSignature(benchmark::State& st) {
  for (auto _ : st) {
    auto sig = qv::rosterSignature(facts.config);
    benchmark::DoNotOptimize(sig);
  }
}
BENCHMARK(BM_RosterSignature)->Unit(benchmark::kMicrosecond);

// One save of the state as it stands at the end of the pass (encoding,
// writing, flushing to the disk, replacing).
void BM_StateSave(benchmark::State& st) {
  const auto dir = std::filesystem::temp_directory_path() / "qv-bench-save";
  std::filesystem::remove_all(dir);
  const std::string path = (dir / "state.json").string();
  for (auto _ : st) {
    if (!qv::saveState(path, facts.finalState)) st.SkipWithError("cannot save");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StateSave)->Unit(benchmark::kMicrosecond)->Iterations(50);

// The journal's own work in that pass, apart from the network's noise: its
// notes (100 games found, 20 of them read and uploaded), merged once as the
// pass merges them ...
void BM_JournalNotes(benchmark::State& st) {
  if (passJournal.Games.empty()) {
    st.SkipWithError("needs the deep pass with the journal first");
    return;
  }
  for (auto _ : st) {
    std::vector<qv::journalNote> notes;
    for (auto it = passJournal.Games.rbegin(); it != passJournal.Games.rend(); ++it) {
      qv::journalEntry found;
      found.GameID = it->GameID;
      found.Outcome = qv::kOutcomeWaiting;
      found.Reason = qv::kNotTriedText;
      notes.push_back({std::move(found), 1772913600, false});
    }
    for (const auto& e : passJournal.Games) {
      if (e.Outcome == qv::kOutcomeUploaded) notes.push_back({e, 1772913601, true});
    }
    qv::syncJournal j;
    qv::noteGames(j, std::move(notes));
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(BM_JournalNotes)->Unit(benchmark::kMicrosecond);

// ... and its one save (encoding, writing, flushing to the disk, replacing).
void BM_JournalSave(benchmark::State& st) {
  if (passJournal.Games.empty()) {
    st.SkipWithError("needs the deep pass with the journal first");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "qv-bench-journal";
  std::filesystem::remove_all(dir);
  const std::string path = (dir / qv::kJournalFileName).string();
  for (auto _ : st) {
    if (!qv::saveJournal(path, passJournal)) st.SkipWithError("cannot save");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_JournalSave)->Unit(benchmark::kMicrosecond)->Iterations(50);

// ---- the breakdown -----------------------------------------------------------

// Keeps every run's CPU time per iteration (milliseconds) beside the usual table.
class recordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const double perIteration = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      cpuMs[r.benchmark_name()] = perIteration * 1000.0;
      counters[r.benchmark_name()] = r.counters;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double ms(const std::string& prefix) const {
    for (const auto& [name, v] : cpuMs) {
      if (name.starts_with(prefix)) return v;
    }
    return 0;
  }
  std::map<std::string, double> cpuMs;
  std::map<std::string, benchmark::UserCounters> counters;
};

void printBreakdown(const recordingReporter& r) {
  if (facts.passes == 0) return;
  const double n = facts.passes;
  const double total = r.ms("BM_DeepPass/");
  struct row {
    const char* what;
    double count;
    double each;
  };
  const double leagueTls = std::max(0.0, r.ms("BM_LeagueRequestNewConnection") - r.ms("BM_LeagueRequestKeptConnection"));
  const double siteTls = std::max(0.0, r.ms("BM_SiteRequestNewConnection") - r.ms("BM_SiteRequestKeptConnection"));
  const double replies = static_cast<double>(facts.leagueRequests) / n;
  const std::vector<row> rows = {
      {"TLS handshakes, League client", facts.leagueConnections / n, leagueTls},
      {"TLS handshakes, site", facts.siteConnections / n, siteTls},
      {"JSON parsing, League replies", replies, replies > 0 ? r.ms("BM_ParseReplies") / replies : 0},
      {"normalization", static_cast<double>(facts.finalState.Done.size()), r.ms("BM_NormalizeGames") / 20.0},
      {"hashing (roster signature)", 1, r.ms("BM_RosterSignature")},
      {"state saves", facts.saves / n, r.ms("BM_StateSave")},
  };
  std::printf("\nWhere one deep pass's CPU goes (%.2f ms per pass, %d passes):\n", total, facts.passes);
  std::printf("  %-34s %8s %12s %12s %7s\n", "", "count", "each (ms)", "pass (ms)", "share");
  double accounted = 0;
  for (const row& w : rows) {
    const double cost = w.count * w.each;
    accounted += cost;
    std::printf("  %-34s %8.1f %12.4f %12.3f %6.1f%%\n", w.what, w.count, w.each, cost, total > 0 ? 100 * cost / total : 0);
  }
  const double rest = total - accounted;
  std::printf("  %-34s %8s %12s %12.3f %6.1f%%\n", "requests on kept connections, rest", "", "", rest,
              total > 0 ? 100 * rest / total : 0);
  std::printf("  (%.0f League and %.0f site requests per pass)\n", replies, facts.siteRequests / n);
  // The kernel's part is the sockets, the polling and the saves' file writes
  // and syncs; on a virtual machine each of those system calls costs more.
  std::printf("  of the pass: %.3f ms in the program itself, %.3f ms in the kernel for it\n", facts.userMs / n,
              facts.kernelMs / n);

  for (const auto& [name, c] : r.counters) {
    if (!name.starts_with("BM_DeepPassJournalInTurns") || !c.contains("added_ms")) continue;
    std::printf("\nThe sync journal in the same pass (in turns): %.3f ms with it, %.3f ms without (%+.3f ms), "
                "%.1f journal save per pass\n",
                c.at("with_ms").value, c.at("without_ms").value, c.at("added_ms").value, c.at("journal_saves").value);
    const double notes = r.ms("BM_JournalNotes"), save = r.ms("BM_JournalSave");
    std::printf("  its own work: %.3f ms of notes + %.3f ms for its one save = %.3f ms per pass\n", notes, save,
                notes + save);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  recordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printBreakdown(reporter);
  benchmark::Shutdown();
  return 0;
}
