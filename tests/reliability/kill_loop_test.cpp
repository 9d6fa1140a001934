// Kill loops: the real sync worker (sync_driver, a process of its own) syncs a
// history of 40 games from the League client simulator to the site
// simulator and is killed with SIGKILL at a random moment, then started
// again on the same data folder; Random's request the same way, killed
// between writing its request file and the site's answer.
//
// After every kill the files must load (never damaged, never a ".tmp" left
// alone) and nothing the state calls done may be missing at the site; the
// sync journal, when there is one, is a whole one (old or new) that never
// shows more than state.json holds. At the end of each round every eligible
// game is at the site exactly once with its expected record, the ineligible
// ones are ignored and only the games that cannot be sent are still pending.
// Random's retries carry the one id and make one championship.
//
// Short mode (ctest): one round of a few kills each. QV_RELIABILITY=full:
// 1,000 kills of each. QV_KILL_LOOPS and QV_RANDOM_KILL_LOOPS set them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "base/crypto.h"
#include "base/files.h"
#include "base/json.h"
#include "harness_env.h"
#include "random/random.h"
#include "support/prerequisite.h"
#include "sync/engine.h"
#include "sync/state.h"
#include "sync/sync_journal.h"
#include "sync_fixture.h"
#include "league_env.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRoster =
    R"(["Ana","Bogdan#EUNE","Cezar","Dana","Emil","Flavia","Gelu","Horia","Ioana","Jean"])";
// Kills per round: the round then ends with a run that is not killed.
constexpr long kKillsPerRound = 10;
// Random's answer waits this long, so that most kills land between the
// request file and the answer.
constexpr auto kRandomAnswerDelay = 300ms;

using test::keysOf;
std::set<std::string> setOf(const jsonValue& list) {
  std::set<std::string> out;
  for (const auto& v : list) out.insert(v.get<std::string>());
  return out;
}

struct syncFigures {
  long rounds = 0;
  long loops = 0;               // kills of a running worker
  long killsInReplacement = 0;  // a new ".tmp" beside state.json after the kill
  long gamesLost = 0;           // done but not at the site, or eligible and missing at the end
  long damagedFiles = 0;         // state.json or the journal
  long duplicates = 0;          // uploads the site answered "existing"
  long changedRecords = 0;      // uploads the site answered "updated"
};

struct randomFigures {
  long rounds = 0;
  long loops = 0;
  long killsInReplacement = 0;
  long damagedFiles = 0;
  long idsChanged = 0;          // a retry with another id than the round's first
  long extraChampionships = 0;  // beyond one per round
};

class KillLoops : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    league_ = test::findLeagueSim();
    QV_NEEDS(league_, "the League client simulator");
    expected_ = league_->expected();
    ASSERT_EQ(expected_["records"].size() + expected_["ignored"].size() + expected_["pending"].size(), 40u)
        << "the League client simulator must hold 40 games (games=40)";
    const char* uploads = std::getenv("QV_SIM_SITE_UPLOADS");
    ASSERT_NE(uploads, nullptr);
    uploadsPath_ = uploads;
    randomPath_ = (std::filesystem::path(site().SeedPath).parent_path() / "random.json").string();
    folder_ = dir.file("Tessomardel");

    // Pair once; every round starts from this file. Codes are single-use:
    // each test has its own.
    code_ = std::string("KILL-") + testing::UnitTest::GetInstance()->current_test_info()->name();
    newEpoch();
    engine e;
    e.path = statePath;
    e.endpoint = site().url();
    auto paired = e.pair(code_);
    ASSERT_TRUE(paired) << paired.error().text();
    pairedState_ = readFile(statePath).value_or("");
    ASSERT_FALSE(pairedState_.empty());
  }

  // A new round at the site: empty store, upload log and Random answers.
  void newEpoch() {
    ++epoch_;
    ASSERT_TRUE(site().seed(std::string(R"({"players":)") + kRoster + R"(,"aliases":{"Ani":"Ana"},"accounts":{")" +
                            token_ + R"(":{"summoner_name":"Ana","discord_username":"ana.discord"}},"codes":{")" + code_ + R"(":")" +
                            token_ + R"("},"epoch":)" + std::to_string(epoch_) + "}"));
  }
  // A new round on this side: the paired state and nothing else.
  void freshFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    ASSERT_TRUE(createPrivateDirs(folder_));
    ASSERT_TRUE(writeFileAtomic(statePath, pairedState_));
  }

  std::vector<std::string> syncCommand(long passes = 0) const {
    std::vector<std::string> args{QV_SYNC_DRIVER, "sync", folder_, site().url()};
    if (passes > 0) args.push_back(std::to_string(passes));
    return args;
  }
  jsonValue store() const { return jsonValue::parse(test::readWholeFile(site().StorePath).value_or("{}")); }

  // After a kill: the state loads, and whatever it calls done is at the site.
  void checkAfterKill(syncFigures& f, test::fileStamp& lastTmp) {
    const test::fileStamp tmp = test::stampOf(statePath + ".tmp");
    if (tmp.exists && !(tmp == lastTmp)) ++f.killsInReplacement;
    lastTmp = tmp;
    const loadedState loaded = loadState(statePath);
    if (!test::stampOf(statePath).exists || loaded.Err || loaded.Token != token_) {
      ++f.damagedFiles;
      ADD_FAILURE() << "state.json after a kill: " << (loaded.Err ? loaded.Err->text() : "missing or without the token");
      return;
    }
    const jsonValue stored = store();
    for (const auto& [id, when] : loaded.State.Done) {
      if (!stored.contains(id)) {
        ++f.gamesLost;
        ADD_FAILURE() << "game " << id << " is done here but not at the site";
      }
      if (loaded.State.Pending.contains(id)) ADD_FAILURE() << "game " << id << " both done and pending";
    }
    checkJournal(f, loaded.State, false);
  }

  // The journal is a whole file (or none yet) and shows no game uploaded or
  // ignored that state.json does not hold so: state.json is written first.
  void checkJournal(syncFigures& f, const state& s, bool required) {
    const std::string path = joinPath(folder_, kJournalFileName);
    if (test::stampOf(path + kJournalDamagedSuffix).exists) {
      ++f.damagedFiles;
      ADD_FAILURE() << "a journal was set aside as damaged";
    }
    auto bytes = readFile(path);
    if (!bytes) {
      if (required) ADD_FAILURE() << "no journal after a run that was not killed";
      return;
    }
    const auto journal = journalFromBytes(*bytes);
    if (!journal) {
      ++f.damagedFiles;
      ADD_FAILURE() << "sync-journal.json after a kill: " << *bytes;
      return;
    }
    for (const auto& e : journal->Games) {
      const bool ahead = (e.Outcome == kOutcomeUploaded && !s.Done.contains(e.GameID)) ||
                         (e.Outcome == kOutcomeIgnored && !s.Ignored.contains(e.GameID));
      if (ahead) {
        ++f.damagedFiles;
        ADD_FAILURE() << "the journal shows " << e.GameID << " " << e.Outcome << " before state.json does";
      }
    }
  }

  // At the end of a round: the whole history accounted for.
  void checkRound(syncFigures& f) {
    const loadedState loaded = loadState(statePath);
    ASSERT_FALSE(loaded.Err) << loaded.Err->text();
    const state& s = loaded.State;
    const jsonValue stored = store();
    for (const auto& [id, record] : expected_["records"].items()) {
      if (!stored.contains(id) || !s.Done.contains(id)) {
        ++f.gamesLost;
        ADD_FAILURE() << "eligible game " << id << " lost (site: " << stored.contains(id)
                      << ", done: " << s.Done.contains(id) << ")";
        continue;
      }
      EXPECT_EQ(stored[id], record) << id;
      EXPECT_TRUE(s.Receipts.contains(id)) << id;
    }
    EXPECT_EQ(keysOf(stored), keysOf(expected_["records"]));
    EXPECT_EQ(keysOf(s.Ignored), setOf(expected_["ignored"]));
    EXPECT_EQ(keysOf(s.Pending), setOf(expected_["pending"])) << "only games that cannot be sent may wait";
    EXPECT_EQ(s.Total, static_cast<std::int64_t>(s.Receipts.size()));
    checkJournal(f, s, true);

    std::map<std::string, int> verdicts;
    std::istringstream log(test::readWholeFile(uploadsPath_).value_or(""));
    std::string id, verdict;
    while (log >> id >> verdict) ++verdicts[verdict];
    f.duplicates += verdicts["existing"];
    f.changedRecords += verdicts["updated"];
    EXPECT_EQ(verdicts["added"], static_cast<int>(expected_["records"].size())) << "each game added once";
    EXPECT_EQ(verdicts["updated"], 0) << "a game was sent with another record";
  }

  std::optional<test::leagueSim> league_;
  jsonValue expected_;
  std::string uploadsPath_;
  std::string randomPath_;
  std::string folder_;
  std::string token_ = test::tokenFor("killloops");
  std::string pairedState_;
  std::string code_;
  int epoch_ = 0;
};

TEST_F(KillLoops, SyncWorkerKilledAtRandomLosesNothing) {
  const long loops = test::harnessCount("QV_KILL_LOOPS", 6, 1000);
  auto random = test::seededRandom("kill loops (sync worker)");
  syncFigures f;

  // How long a first pass takes here: kills fall anywhere within it.
  freshFolder();
  const auto began = std::chrono::steady_clock::now();
  {
    test::childProcess first(syncCommand(1));
    ASSERT_TRUE(first.started());
    ASSERT_EQ(first.wait(), 0);
  }
  const auto pass = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
  const auto window = std::max<std::chrono::milliseconds>(200ms, pass * 5 / 4);
  std::printf("kill loops (sync worker): one first pass takes %lld ms; kills fall within %lld ms of a start\n",
              static_cast<long long>(pass.count()), static_cast<long long>(window.count()));

  while (f.loops < loops) {
    newEpoch();
    freshFolder();
    ++f.rounds;
    test::fileStamp lastTmp;
    for (long k = 0; k < kKillsPerRound && f.loops < loops; ++k) {
      test::childProcess worker(syncCommand());
      ASSERT_TRUE(worker.started());
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, window.count() * 1000)(random)));
      if (!worker.kill()) ADD_FAILURE() << "the worker ended by itself: " << worker.wait();
      ++f.loops;
      checkAfterKill(f, lastTmp);
    }
    // The run that is not killed: enough passes for 40 games, 20 fetches each.
    test::childProcess last(syncCommand(6));
    ASSERT_EQ(last.wait(), 0);
    checkRound(f);
    if (testing::Test::HasFatalFailure()) return;
  }

  std::printf("kill loops (sync worker): rounds %ld, loops %ld, kills inside a file replacement %ld, games lost %ld, "
              "damaged files %ld, duplicate uploads answered \"existing\" %ld, records changed %ld\n",
              f.rounds, f.loops, f.killsInReplacement, f.gamesLost, f.damagedFiles, f.duplicates, f.changedRecords);
  EXPECT_EQ(f.gamesLost, 0);
  EXPECT_EQ(f.damagedFiles, 0);
}

TEST_F(KillLoops, RandomRequestKilledBeforeItsAnswerIsRepeatedWithTheSameId) {
  const long loops = test::harnessCount("QV_RANDOM_KILL_LOOPS", 6, 1000);
  auto random = test::seededRandom("kill loops (Random)");
  ASSERT_TRUE(site().rules(R"([{"method":"POST","path":"/api/sync/random","delay":0.3}])"));
  const std::string requestPath = joinPath(folder_, kRandomFileName);
  const std::string account = sha256Hex(token_).value_or("");
  const std::regex idShape("[a-f0-9]{32}");
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(kRandomAnswerDelay + 200ms);
  randomFigures f;
  std::vector<std::string> command{QV_SYNC_DRIVER, "random", folder_, site().url()};

  while (f.loops < loops) {
    newEpoch();
    freshFolder();
    ++f.rounds;
    std::string roundId;
    bool closed = false;
    test::fileStamp lastTmp;
    for (long k = 0; k < kKillsPerRound && f.loops < loops && !closed; ++k) {
      test::childProcess press(command);
      ASSERT_TRUE(press.started());
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long>(0, window.count())(random)));
      if (!press.kill()) {
        EXPECT_EQ(press.wait(), 0) << "a Random request that ended by itself failed";
        closed = true;
        break;
      }
      ++f.loops;
      const test::fileStamp tmp = test::stampOf(requestPath + ".tmp");
      if (tmp.exists && !(tmp == lastTmp)) ++f.killsInReplacement;
      lastTmp = tmp;
      auto bytes = readFile(requestPath);
      if (!bytes) {
        // Gone after it was written: the answer came and closed the request.
        // The file is written before the request is sent, so a request the
        // site has seen means the same, even when no kill saw the file.
        const jsonValue seen = jsonValue::parse(test::readWholeFile(randomPath_).value_or("{}"));
        if (!roundId.empty() || seen.value("created", 0L) > 0) closed = true;
        continue;
      }
      pendingRandom open;
      if (!decodeJson(*bytes, open) || !std::regex_match(open.ID, idShape) || open.Account != account) {
        ++f.damagedFiles;
        ADD_FAILURE() << "random-request.json after a kill: " << *bytes;
        continue;
      }
      if (roundId.empty()) roundId = open.ID;
      if (open.ID != roundId) {
        ++f.idsChanged;
        ADD_FAILURE() << "the request id changed: " << roundId << " then " << open.ID;
      }
    }
    if (!closed) {
      test::childProcess press(command);
      ASSERT_EQ(press.wait(), 0);
    }
    EXPECT_FALSE(test::stampOf(requestPath).exists) << "the answered request is closed";
    const jsonValue seen = jsonValue::parse(test::readWholeFile(randomPath_).value_or("{}"));
    const long created = seen.value("created", 0L);
    if (created != 1) {
      f.extraChampionships += created - 1;
      ADD_FAILURE() << "round " << f.rounds << ": " << created << " championships";
    }
    EXPECT_EQ(seen["requests"].size(), 1u) << seen.dump();
    if (!roundId.empty()) {
      EXPECT_TRUE(seen["requests"].contains(roundId)) << seen.dump();
    }
  }

  std::printf("kill loops (Random): rounds %ld, loops %ld, kills inside a file replacement %ld, damaged files %ld, "
              "retries with another id %ld, championships beyond one per round %ld\n",
              f.rounds, f.loops, f.killsInReplacement, f.damagedFiles, f.idsChanged, f.extraChampionships);
  EXPECT_EQ(f.damagedFiles, 0);
  EXPECT_EQ(f.idsChanged, 0);
  EXPECT_EQ(f.extraChampionships, 0);
}

}  // namespace
}  // namespace qv
