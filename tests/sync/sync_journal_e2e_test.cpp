// The sync journal end to end: the real sync worker against the League client
// and site simulators, from a journal found damaged at start to one that
// tells what became of every kind of game and why; and the "retry:" command
// bringing back a game the roster once kept out.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "league_env.h"
#include "support/prerequisite.h"
#include "sync/engine.h"
#include "sync/state.h"
#include "sync/sync_journal.h"
#include "sync/worker.h"
#include "sync_fixture.h"

namespace qv {
namespace {

using test::keysOf;

constexpr const char* kRoster =
    R"(["Ana","Bogdan#EUNE","Cezar","Dana","Emil","Flavia","Gelu","Horia","Ioana","Jean"])";
constexpr const char* kServerDownText = "Server indisponibil (503); reîncerc automat.";

class JournalEndToEnd : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    league_ = test::findLeagueSim();
    QV_NEEDS(league_, "the League client simulator");
    seed_ = jsonValue::parse(test::readWholeFile(league_->SeedPath).value_or("{}"));
    originalSeed_ = seed_.dump();
    code_ = std::string("JOURNAL-") + testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    if (league_) (void)league_->seed(originalSeed_);
    SiteTest::TearDown();
  }
  // The roster, one account with this test's code, and a new round at the
  // site (an empty store).
  void seedSite(const std::string& players) {
    ASSERT_TRUE(site().seed(R"({"players":)" + players + R"(,"aliases":{"Ani":"Ana"},"accounts":{")" + token_ +
                            R"(":{"summoner_name":"Ana","discord_username":"ana.discord"}},"codes":{")" + code_ +
                            R"(":")" + token_ + R"("},"epoch":")" + code_ + "\"}"));
  }
  workerSettings settings() const {
    workerSettings s;  // the real discovery
    s.statePath = statePath;
    s.endpoint = site().url();
    return s;
  }
  const jsonValue& seededGame(const std::string& id) const {
    for (const auto& g : seed_["games"]) {
      if (std::to_string(g["gameId"].get<long long>()) == id) return g;
    }
    static const jsonValue none;
    return none;
  }
  syncJournal journalOnDisk() const {
    return journalFromBytes(readFile(journalPath).value_or("")).value_or(syncJournal{});
  }
  state saved() const { return loadState(statePath).State; }
  std::string uploadsLog() const {
    const char* path = std::getenv("QV_SIM_SITE_UPLOADS");
    return path ? test::readWholeFile(test::hostPath(path)).value_or("") : "";
  }

  std::optional<test::leagueSim> league_;
  jsonValue seed_;
  std::string originalSeed_;
  std::string code_;
  std::string token_ = test::tokenFor("journal");
  std::string journalPath = dir.file("Tessomardel/sync-journal.json");
};

// What the journal must say of one game.
struct gameLine {
  const char* id;
  std::string_view outcome;
  std::string reason;
  std::vector<std::string> names;
  const char* receipt;
  const char* champion;  // the user's; "" when the game was never read or the user did not play
  bool read;             // played_at is the game's creation
};

TEST_F(JournalEndToEnd, TellsWhatBecameOfEveryGameAndWhy) {
  seedSite(kRoster);
  // Beside the simulator's history: a game with a player without a name, one
  // with two players under one roster name, and one still being played.
  const jsonValue model = seededGame("1009");  // Ana against Bogdan, new shape
  ASSERT_FALSE(model.is_null());
  using std::chrono::milliseconds;
  const long long nowMs =
      std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  struct extraGame {
    int id;
    const char* secondName;
    long long created;
  };
  for (const extraGame& x : {extraGame{2001, "", model["gameCreation"].get<long long>() - 1000},
                             extraGame{2002, "ani", model["gameCreation"].get<long long>() - 2000},
                             extraGame{2003, "Bogdan", nowMs}}) {
    jsonValue g = model;
    g["gameId"] = x.id;
    g["gameCreation"] = x.created;
    g["participants"][1]["riotIdGameName"] = x.secondName;
    seed_["games"].push_back(g);
  }
  ASSERT_TRUE(league_->seed(seed_.dump()));

  // A journal nobody can read waits in the data folder.
  ASSERT_TRUE(createPrivateDirs(parentPath(journalPath)));
  ASSERT_TRUE(writeFileAtomic(journalPath, "{\"version\":1,\"games\":[{"));
  const std::string logPath = dir.file("startup.log");
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(logPath));

  // The first upload meets a site that is down: the pass ends there.
  ASSERT_TRUE(site().rules(R"([{"method":"POST","path":"/api/sync","status":503,"times":1}])"));
  test::workerRun w(settings());
  ASSERT_TRUE(w.waitStatus(kNotPairedText)) << w.status();
  enqueue(w.shared, "pair:" + code_);
  ASSERT_TRUE(w.waitStatus(kServerDownText)) << w.status();
  EXPECT_EQ(test::readWholeFile(journalPath + ".damaged"), "{\"version\":1,\"games\":[{");
  EXPECT_NE(test::readWholeFile(logPath).value_or("").find("sync journal damaged; set aside"), std::string::npos);

  const std::vector<std::string> all = {"1001", "1002", "1003", "1004", "1005", "1006", "1007",
                                        "1008", "1009", "1010", "2001", "2002", "2003"};
  auto check = [&](const std::vector<gameLine>& table) {
    const syncJournal j = journalOnDisk();
    ASSERT_EQ(j.Games.size(), table.size());
    for (const gameLine& line : table) {
      SCOPED_TRACE(line.id);
      const journalEntry* e = findGame(j, line.id);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->Outcome, line.outcome);
      EXPECT_EQ(e->Reason, line.reason);
      EXPECT_EQ(e->Names, line.names);
      EXPECT_EQ(e->Receipt, line.receipt);
      EXPECT_EQ(e->Champion, line.champion);
      EXPECT_EQ(e->Win, std::string_view(line.champion) == "Annie");  // Ana's team always wins here
      const jsonValue& game = seededGame(line.id);
      EXPECT_EQ(e->PlayedAt, line.read ? game["gameCreation"].get<long long>() / 1000 : 0);
      EXPECT_GT(e->At, 0);
    }
    // The surface holds the same journal.
    const sharedJournalView shown = w.shared.ui.snapshot().Journal;
    EXPECT_EQ(*shown, viewOf(j));
  };

  // The pass ended at the first game: every other one was found, not tried.
  std::vector<gameLine> first;
  for (const auto& id : all) first.push_back({id.c_str(), kOutcomeWaiting, kNotTriedText, {}, "", "", false});
  first[0] = {"1001", kOutcomeWaiting, kServerDownText, {}, "", "Annie", true};
  check(first);
  EXPECT_EQ(journalOnDisk().Games.front().GameID, "1001");  // the newest change first

  ASSERT_TRUE(site().rules("[]"));
  enqueue(w.shared, "sync");
  ASSERT_TRUE(w.waitStatus("6 meciuri în așteptare; reîncerc automat.")) << w.status();
  resetStartupLog();

  // 1001-1003 and 1009: custom and KIWI games of the roster; 1004 ranked;
  // 1005 with an outsider; 1006 without the user; 1007 a result missing;
  // 1008 answers 404; 1010 is being played.
  check({
      {"1001", kOutcomeUploaded, "", {}, "added", "Annie", true},
      {"1002", kOutcomeUploaded, "", {}, "added", "Annie", true},
      {"1003", kOutcomeUploaded, "", {}, "added", "Annie", true},
      {"1004", kOutcomeIgnored, "Nu este un meci personalizat.", {}, "", "Annie", true},
      {"1005", kOutcomeIgnored, "Jucător din afara comunității: Stranger.", {"Stranger"}, "", "Annie", true},
      {"1006", kOutcomeIgnored, "Nu ai jucat în acest meci.", {}, "", "", true},
      {"1007", kOutcomeWaiting, "Lipsesc echipele sau rezultatele meciului; reîncerc automat.", {}, "", "Annie", true},
      {"1008", kOutcomeWaiting, kGameNotFoundText, {}, "", "", false},
      {"1009", kOutcomeUploaded, "", {}, "added", "Annie", true},
      {"1010", kOutcomeWaiting, kLiveGameText, {}, "", "", false},
      {"2001", kOutcomeWaiting, "Un jucător nu are nume în datele meciului; reîncerc automat.", {}, "", "Annie", true},
      {"2002", kOutcomeWaiting, "Doi jucători au același nume din lista comunității; reîncerc automat.", {}, "",
       "Annie", true},
      {"2003", kOutcomeWaiting, "Meciul nu s-a terminat încă; reîncerc automat.", {}, "", "Annie", true},
  });
  EXPECT_EQ(journalOnDisk().Games.front().GameID, "1001");  // tried last: its attempt was the oldest but not 0

  // state.json says what it said before there was a journal.
  const state s = saved();
  const jsonValue expected = league_->expected();
  EXPECT_EQ(keysOf(s.Done), keysOf(expected["records"]));
  EXPECT_EQ(keysOf(s.Ignored), (std::set<std::string>{"1004", "1005", "1006"}));
  EXPECT_EQ(keysOf(s.Pending), (std::set<std::string>{"1007", "1008", "1010", "2001", "2002", "2003"}));
}

TEST_F(JournalEndToEnd, RetryBringsBackAGameTheRosterKeptOut) {
  seedSite(kRoster);
  ASSERT_TRUE(league_->seed(originalSeed_));
  test::workerRun w(settings());
  ASSERT_TRUE(w.waitStatus(kNotPairedText)) << w.status();
  enqueue(w.shared, "pair:" + code_);
  const std::string waiting = "3 meciuri în așteptare; reîncerc automat.";
  ASSERT_TRUE(w.waitStatus(waiting)) << w.status();
  ASSERT_TRUE(saved().Ignored.contains("1005"));
  auto sets = [&] {
    const state s = saved();
    return std::tuple{keysOf(s.Done), keysOf(s.Ignored), keysOf(s.Pending)};
  };
  const auto before = sets();
  const std::string uploadsBefore = uploadsLog();

  // Refused: a game the journal does not hold, one already uploaded, no id.
  for (const char* command : {"retry:4242", "retry:1001", "retry:"}) {
    SCOPED_TRACE(command);
    enqueue(w.shared, command);
    ASSERT_TRUE(w.waitStatus(waiting)) << w.status();
    EXPECT_EQ(sets(), before);
  }
  EXPECT_EQ(uploadsLog(), uploadsBefore);

  // The site now counts Stranger in. A plain pass does not look at 1005
  // again: the roster it holds is a few minutes old, and under it the game
  // stays ignored.
  seedSite(R"(["Ana","Bogdan#EUNE","Cezar","Dana","Emil","Flavia","Gelu","Horia","Ioana","Jean","Stranger"])");
  enqueue(w.shared, "sync");
  ASSERT_TRUE(w.waitStatus(waiting)) << w.status();
  EXPECT_TRUE(saved().Ignored.contains("1005"));

  enqueue(w.shared, "retry:1005");
  ASSERT_TRUE(w.waitStatus(waiting)) << w.status();
  const state s = saved();
  EXPECT_TRUE(s.Done.contains("1005"));
  EXPECT_FALSE(s.Ignored.contains("1005"));
  EXPECT_FALSE(s.Pending.contains("1005"));
  std::istringstream log(uploadsLog());
  int sent = 0;
  for (std::string id, verdict; log >> id >> verdict;) sent += id == "1005";
  EXPECT_EQ(sent, 1);
  const syncJournal journal = journalOnDisk();
  const journalEntry* e = findGame(journal, "1005");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Outcome, kOutcomeUploaded);
  EXPECT_EQ(e->Receipt, "added");
  EXPECT_TRUE(e->Names.empty());
}

}  // namespace
}  // namespace qv
