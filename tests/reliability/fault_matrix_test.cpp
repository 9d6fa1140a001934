// The peer-fault matrix: for every request a sync pass makes and every fault
// the simulators can play, one pass meets that fault, then a clean pass
// follows. Each cell checks that the program did not crash, that the status
// line says the right thing, that state.json still loads with its token,
// that the token is in clear in no file the program wrote, and that after
// the clean pass the site holds exactly the expected records.
//
// The League client simulator holds 20 games, so one pass reaches every
// request: the configuration, the identity, the summoner, the game flow,
// the champions, two history pages, 19 games (the one being played is never
// fetched) and 12 uploads. Short mode (ctest) plays every fault on a few
// rows; QV_RELIABILITY=full plays the whole table.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "base/json.h"
#include "base/log.h"
#include "harness_env.h"
#include "league_env.h"
#include "support/prerequisite.h"
#include "sync/engine.h"
#include "sync/state.h"
#include "sync/worker.h"
#include "sync_fixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRoster =
    R"(["Ana","Bogdan#EUNE","Cezar","Dana","Emil","Flavia","Gelu","Horia","Ioana","Jean"])";
// Both clients give up after this; the slow faults take longer.
constexpr auto kTimeLimit = 3s;
constexpr int kSlowSeconds = 6;
constexpr const char* kSiteErrorText = "Serverul de test a refuzat cererea.";
constexpr const char* kUnparsable = "{\"ok\":tru";
constexpr std::size_t kOverCap = (8u << 20) + 1;

enum class peer { site, league };

// One request of a pass. `rules` gives the simulator rules that let the
// earlier requests of the same kind through and then play the fault.
struct row {
  std::string name;
  peer side;
  std::string method;
  std::string path;      // exact path; empty with prefix
  std::string prefix;    // for the history pages (both forms)
  int before = 0;        // requests of this kind the pass makes before this one
  int handshakesBefore = -1;  // new connections to the peer before this request's; -1: it has none of its own
  bool ignoredByPass = false;  // the pass goes on without it (the game flow)
};

struct fault {
  const char* name;
  jsonValue rule;  // the keys of the misbehaviour
  bool handshake = false;
};

std::vector<fault> faults() {
  return {
      {"401", {{"status", 401}, {"body", R"({"error":"Unauthorized"})"}}},
      {"500+error", {{"status", 500}, {"body", std::string(R"({"error":")") + kSiteErrorText + "\"}"}}},
      {"500", {{"status", 500}}},
      {"200 unparsable", {{"status", 200}, {"body", kUnparsable}}},
      {"over cap", {{"status", 200}, {"size", kOverCap}}},
      {"redirect", {{"status", 302}, {"location", "https://127.0.0.1:1/elsewhere"}}},
      {"slow head", {{"delay", kSlowSeconds}}},
      {"slow body", {{"stall", kSlowSeconds}}},
      {"cut body", {{"cut", 5}}},
      {"TLS stall", {{"stall_tls", kSlowSeconds}, {"times", 1}}, true},
  };
}

std::string decoderText(std::string_view body) {
  jsonValue unused;
  auto decoded = decodeJson(body, unused);
  return decoded ? std::string("(decoded)") : decoded.error().text();
}

// The status line a pass must leave when this request meets this fault.
std::string expectedStatus(const row& r, const fault& f, const std::string& cleanStatus) {
  const std::string name = f.name;
  if (r.ignoredByPass) return cleanStatus;
  if (r.side == peer::site) {
    if (name == "401") return "Conectarea a expirat. Generează un cod nou cu /sync în Discord.";
    if (name == "500+error") return kSiteErrorText;
    if (name == "500") return "Server indisponibil (500); reîncerc automat.";
    if (name == "200 unparsable") return decoderText(kUnparsable);
    if (name == "over cap") return "Răspuns prea mare.";
    if (name == "redirect") return "Server indisponibil (302); reîncerc automat.";
    return "Conexiune indisponibilă; reîncerc automat.";
  }
  if (name == "401") return "Clientul League încă nu are datele disponibile (401).";
  if (name == "500+error" || name == "500") return "Clientul League încă nu are datele disponibile (500).";
  if (name == "200 unparsable") return decoderText(kUnparsable);
  // The interface's reply is read up to the cap, and what was read must decode.
  if (name == "over cap") return decoderText(std::string(kOverCap - 1, 'x'));
  if (name == "redirect") return "Clientul League încă nu are datele disponibile (302).";
  return "Aștept clientul League of Legends.";
}

class FaultMatrix : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    league_ = test::findLeagueSim();
    QV_NEEDS(league_, "the League client simulator");
    expected_ = league_->expected();
    ASSERT_EQ(expected_["records"].size() + expected_["ignored"].size() + expected_["pending"].size(), 20u)
        << "the League client simulator must hold 20 games (games=20)";
    folder_ = dir.file("Tessomardel");
    newEpoch();
    engine e;
    e.path = statePath;
    e.endpoint = site().url();
    auto paired = e.pair("FAULT-0001");
    ASSERT_TRUE(paired) << paired.error().text();
    pairedState_ = readFile(statePath).value_or("");
    // The program's log beside its files: it must not hold the token either.
    resetStartupLog();
    ASSERT_TRUE(startupLog().attachPath(joinPath(folder_, "startup.log")));
  }
  void TearDown() override {
    resetStartupLog();
    if (league_) (void)league_->Base.setRules("[]");
    SiteTest::TearDown();
  }

  void newEpoch() {
    ++epoch_;
    ASSERT_TRUE(site().seed(std::string(R"({"players":)") + kRoster + R"(,"aliases":{"Ani":"Ana"},"accounts":{")" +
                            token_ + R"(":{"summoner_name":"Ana","discord_username":"ana.discord"}},"codes":{"FAULT-0001":")" +
                            token_ + R"("},"epoch":)" + std::to_string(epoch_) + "}"));
  }

  // The program's engine as its worker builds it from the file.
  engine startEngine() {
    const loadedState loaded = loadState(statePath);
    engine e;
    e.path = statePath;
    e.state = loaded.State;
    e.token = loaded.Token;
    e.endpoint = site().url();
    e.http.setTimeLimit(kTimeLimit);
    e.status = [this](const std::string& text) { ui_->setStatus(text); };
    e.changed = [this](const state& s, bool connected) { ui_->updateDashboard(connected, s); };
    e.discover = [lockfile = league_->LockfilePath, root = league_->Base.rootPem()]() -> result<leagueClient> {
      auto client = clientFromLockfile(test::readWholeFile(lockfile).value_or(""), root);
      if (client) client->http->setTimeLimit(kTimeLimit);
      return client;
    };
    return e;
  }

  // The history from the top: the paired state, an empty site.
  void freshRound() {
    newEpoch();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    ASSERT_TRUE(createPrivateDirs(folder_));
    ASSERT_TRUE(writeFileAtomic(statePath, pairedState_));
    resetStartupLog();
    ASSERT_TRUE(startupLog().attachPath(joinPath(folder_, "startup.log")));
    ASSERT_TRUE(site().rules("[]"));
    ASSERT_TRUE(league_->Base.setRules("[]"));
  }

  // The rows of a pass over this history, in the order the pass makes them.
  std::vector<row> rows() const {
    std::vector<row> out{
        {"config", peer::site, "GET", "/api/sync/config", "", 0, 0},
        {"identity", peer::site, "POST", "/api/sync/identity", "", 0, -1},
        {"summoner", peer::league, "GET", "/lol-summoner/v1/current-summoner", "", 0, 0},
        {"gameflow phase", peer::league, "GET", "/lol-gameflow/v1/gameflow-phase", "", 0, -1, true},
        {"gameflow session", peer::league, "GET", "/lol-gameflow/v1/session", "", 0, -1, true},
        {"champions", peer::league, "GET", "/lol-game-data/assets/v1/champion-summary.json", "", 0, -1},
        {"history page 1", peer::league, "GET", "", "/lol-match-history/v1/products/lol/", 0, -1},
        {"history page 2", peer::league, "GET", "", "/lol-match-history/v1/products/lol/", 1, -1},
    };
    std::set<std::string> fetched;
    for (const auto& list : {expected_["records"], expected_["ignored"]}) {
      for (const auto& [id, v] : list.items()) fetched.insert(list.is_object() ? id : v.get<std::string>());
    }
    for (const auto& id : expected_["pending"]) {
      if (id != expected_["live"]) fetched.insert(id.get<std::string>());
    }
    // Pending games are tried in id order; every id here has four digits.
    for (const auto& id : fetched) out.push_back({"game " + id, peer::league, "GET", "/lol-match-history/v1/games/" + id});
    int k = 0;
    for (const auto& id : fetched) {
      if (!expected_["records"].contains(id)) continue;
      // A pass keeps one connection to each peer: only its first request
      // meets a handshake.
      out.push_back({"upload " + id, peer::site, "POST", "/api/sync", "", k, -1});
      ++k;
    }
    return out;
  }

  // Plays one cell; false when the cell does not apply (a request that has no
  // handshake of its own cannot meet a stalled one).
  bool runCell(const row& r, const fault& f, std::string& problem) {
    if (f.handshake && r.handshakesBefore < 0) return false;
    freshRound();
    jsonValue rules = jsonValue::array();
    if (f.handshake) {
      jsonValue rule = f.rule;
      rule["skip"] = r.handshakesBefore;
      rules.push_back(rule);
    } else {
      jsonValue match = {{"method", r.method}};
      if (!r.path.empty()) match["path"] = r.path;
      if (!r.prefix.empty()) match["prefix"] = r.prefix;
      if (r.before > 0) {
        jsonValue pass = match;
        pass["times"] = r.before;
        pass["delay"] = 0;  // the simulator's own answer
        rules.push_back(pass);
      }
      jsonValue rule = match;
      rule.update(f.rule);
      rules.push_back(rule);
    }
    const bool onSite = r.side == peer::site;
    if (!(onSite ? site().rules(rules.dump()) : league_->Base.setRules(rules.dump()))) {
      problem = "rules not written";
      return true;
    }

    test::recordingPoster poster;
    uiChannel ui(poster);
    ui_ = &ui;
    const test::runningSim& sim = onSite ? site().Base : league_->Base;
    const test::simEvents before = sim.events();
    engine e = startEngine();
    runSyncPass(e, ui);
    const std::string shown = ui.statusText();
    const std::string wanted = expectedStatus(r, f, cleanStatus_);
    if (shown != wanted) problem += "status \"" + shown + "\", expected \"" + wanted + "\"; ";
    // The fault met the request it was meant for, not an earlier one.
    const test::simEvents after = sim.events();
    int reached = 0;
    for (std::size_t i = before.Requests.size(); i < after.Requests.size(); ++i) {
      auto request = sim.request(after.Requests[i].second);
      if (!request || request->Method != r.method) continue;
      const std::string path = request->Target.substr(0, request->Target.find('?'));
      reached += r.path.empty() ? path.starts_with(r.prefix) : path == r.path;
    }
    if (f.handshake) {
      if (reached != r.before) problem += "requests of this kind: " + std::to_string(reached) + "; ";
      if (after.Accepted - before.Accepted <= after.Secured - before.Secured) problem += "no handshake stalled; ";
    } else if (reached < r.before + 1) {
      problem += "the request never met the fault; ";
    }

    if (!checkFiles(problem)) return true;
    (void)site().rules("[]");
    (void)league_->Base.setRules("[]");
    // The clean pass: the same engine goes on; after a 401 the token is
    // gone from it, and a restart (with the stored token) stands for the
    // user pairing again.
    if (e.token.empty()) e = startEngine();
    runSyncPass(e, ui);
    if (ui.statusText() != cleanStatus_) problem += "clean pass: \"" + ui.statusText() + "\"; ";
    if (!checkFiles(problem)) return true;
    const jsonValue stored = jsonValue::parse(test::readWholeFile(site().StorePath).value_or("{}"));
    if (stored != expected_["records"]) problem += "the site's store differs from the expected records; ";
    return true;
  }

  // state.json loads with its token, and no file holds the token in clear.
  bool checkFiles(std::string& problem) const {
    const loadedState loaded = loadState(statePath);
    if (loaded.Err || loaded.Token != token_) {
      problem += "state.json damaged: " + (loaded.Err ? loaded.Err->text() : std::string("token lost")) + "; ";
      return false;
    }
    for (const auto& file : test::filesHolding(folder_, token_)) problem += "token in clear in " + file + "; ";
    return true;
  }

  std::optional<test::leagueSim> league_;
  jsonValue expected_;
  std::string folder_;
  std::string token_ = test::tokenFor("faultmatrix");
  std::string pairedState_;
  std::string cleanStatus_;
  uiChannel* ui_ = nullptr;
  int epoch_ = 0;
};

TEST_F(FaultMatrix, EveryFaultOnEveryRequestThenACleanPass) {
  // What a clean pass over this history leaves: the games that cannot be
  // sent (unfinished, gone, being played) wait.
  cleanStatus_ = std::to_string(expected_["pending"].size()) + " meciuri în așteptare; reîncerc automat.";
  const std::vector<row> table = rows();
  const std::vector<fault> kinds = faults();
  // Short mode: every fault on the configuration, the summoner, the first
  // game and the last upload; the rest of the table in full mode.
  const std::set<std::string> shortRows{"config", "summoner", table[8].name, table.back().name};
  const bool full = test::fullMode();

  std::map<std::pair<std::string, std::string>, std::string> cells;  // "ok", "FAIL", "-" (does not apply)
  int run = 0, failed = 0, skipped = 0;
  for (const row& r : table) {
    if (!full && !shortRows.contains(r.name)) continue;
    for (const fault& f : kinds) {
      std::string problem;
      if (!runCell(r, f, problem)) {
        cells[{r.name, f.name}] = "-";
        ++skipped;
        continue;
      }
      ++run;
      if (problem.empty()) {
        cells[{r.name, f.name}] = "ok";
      } else {
        cells[{r.name, f.name}] = "FAIL";
        ++failed;
        ADD_FAILURE() << r.name << " / " << f.name << ": " << problem;
      }
    }
  }

  std::printf("%-18s", "peer-fault matrix");
  for (const fault& f : kinds) std::printf(" %-14s", f.name);
  std::printf("\n");
  for (const row& r : table) {
    if (!full && !shortRows.contains(r.name)) continue;
    std::printf("%-18s", r.name.c_str());
    for (const fault& f : kinds) std::printf(" %-14s", cells[{r.name, f.name}].c_str());
    std::printf("\n");
  }
  std::printf("peer-fault matrix: rows %zu, cells run %d, passed %d, failed %d, not applicable %d\n",
              full ? table.size() : shortRows.size(), run, run - failed, failed, skipped);
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace qv
