// One sync pass of the engine at a pinned time: which games it fetches and in
// which order, its limits, and how games move between pending, ignored and
// done. The League client and the site are the simulators.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "league_env.h"
#include "support/prerequisite.h"
#include "sync/engine.h"
#include "sync_fixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::keysOf;

const timePoint kStart = fromUnixSeconds(1772913600);  // 2026-03-07 20:00 UTC
const std::string kGames = "/lol-match-history/v1/games/";

// A finished custom game of Ana (the user, winning) against another player.
jsonValue game(int id, const std::string& other = "Cezar") {
  jsonValue g = {{"gameId", id}, {"gameCreation", 1772900000000 + id}, {"gameDuration", 1500},
            {"gameType", "CUSTOM_GAME"}, {"gameMode", "CLASSIC"}};
  g["participants"] = jsonValue::array();
  int seat = 0;
  for (const auto& name : {std::string("Ana"), other}) {
    g["participants"].push_back({{"participantId", seat + 1}, {"teamId", seat ? 200 : 100}, {"championId", 1},
                                 {"riotIdGameName", name}, {"stats", {{"win", seat == 0}, {"kills", seat}}}});
    ++seat;
  }
  return g;
}

class SyncPass : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    league_ = test::findLeagueSim();
    QV_NEEDS(league_, "the League client simulator");
    seedRoster(R"(["Ana","Bogdan#EUNE","Cezar"])");
    e.path = statePath;
    e.token = test::tokenFor("pass");
    e.endpoint = site().url();
    e.now = [this] { return clock; };
    e.status = [this](const std::string& text) { statuses.push_back(text); };
    e.discover = [path = league_->LockfilePath, root = league_->Base.rootPem()] {
      return clientFromLockfile(test::readWholeFile(path).value_or(""), root);
    };
  }
  void seedRoster(const std::string& players, const std::string& aliases = "{}") {
    ASSERT_TRUE(site().seed(R"({"players":)" + players + R"(,"aliases":)" + aliases + R"(,"accounts":{")" +
                            test::tokenFor("pass") +
                            R"(":{"summoner_name":"Ana","discord_username":"ana"}},"codes":{}})"));
  }
  // Seeds the history (newest first as given) with a live game and lost games.
  void seedLeague(const jsonValue& games, const jsonValue& gone = jsonValue::array(), int live = 0,
                  const std::string& history = "puuid") {
    jsonValue seed = {{"summoner", {{"gameName", "Ana"}, {"puuid", "p-ana"}, {"tagLine", "EUW"}}},
                 {"phase", live ? "InProgress" : "None"}, {"live_game_id", live},
                 {"champions", jsonValue::parse(R"([{"id":1,"alias":"Annie"}])")}, {"games", games},
                 {"gone", gone}, {"history", history}};
    ASSERT_TRUE(league_->seed(seed.dump()));
  }
  // The game fetches and history pages of the pass run by f, in order.
  std::vector<std::string> requestsDuring(const std::function<void()>& f, const std::string& prefix) {
    const std::size_t before = league_->targets().size();
    f();
    std::vector<std::string> out;
    const auto all = league_->targets();
    for (std::size_t i = before; i < all.size(); ++i) {
      if (all[i].rfind(prefix, 0) == 0) out.push_back(all[i].substr(prefix.size()));
    }
    return out;
  }
  void pass() {
    auto done = e.cycle();
    ASSERT_TRUE(done) << done.error().text();
  }

  engine e;
  timePoint clock = kStart;
  std::vector<std::string> statuses;
  std::optional<test::leagueSim> league_;
};

std::vector<std::string> ids(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

TEST_F(SyncPass, TwentyFetchesPerPassOldestAttemptFirst) {
  jsonValue games = jsonValue::array(), gone = jsonValue::array();
  for (int id = 25; id >= 1; --id) {
    games.push_back(game(id));
    gone.push_back(id);  // every fetch answers 404: all stay pending
  }
  seedLeague(games, gone);

  std::vector<std::string> pages;
  auto fetched = requestsDuring([&] { pages = requestsDuring([&] { pass(); }, "/lol-match-history/v1/products/"); },
                                kGames);
  // Equal attempt times go by numeric id: 9 before 10.
  EXPECT_EQ(fetched, ids(1, 20));
  // A deep scan stops at the first page with fewer than 20 games.
  EXPECT_EQ(pages, (std::vector<std::string>{"lol/p-ana/matches?begIndex=0&endIndex=19",
                                             "lol/p-ana/matches?begIndex=20&endIndex=39"}));
  EXPECT_EQ(e.state.Pending.size(), 25u);
  EXPECT_EQ(e.state.Pending["20"], unixSeconds(kStart));
  EXPECT_EQ(e.state.Pending["21"], 0);
  EXPECT_EQ(statuses.back(), "25 meciuri în așteptare; reîncerc automat.");

  clock += 30s;
  fetched = requestsDuring([&] { pages = requestsDuring([&] { pass(); }, "/lol-match-history/v1/products/"); },
                           kGames);
  auto expected = ids(21, 25);
  for (auto& id : ids(1, 15)) expected.push_back(id);
  EXPECT_EQ(fetched, expected);
  EXPECT_EQ(pages.size(), 1u);  // not deep again within 15 minutes
}

TEST_F(SyncPass, TheLiveGameIsNeverFetchedAndTheFlatHistoryShapeIsRead) {
  seedLeague(jsonValue::array({game(3), game(2), game(1)}), jsonValue::array(), 3, "current");
  auto fetched = requestsDuring([&] { pass(); }, kGames);
  EXPECT_EQ(fetched, (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(e.state.Done.contains("1") && e.state.Done.contains("2"));
  EXPECT_EQ(e.state.Done.size(), 2u);
  EXPECT_EQ(e.state.Pending, (std::map<std::string, std::int64_t>{{"3", 0}}));
  EXPECT_EQ(e.state.Receipts["1"], "added");
  EXPECT_EQ(e.state.Total, 2);
  EXPECT_EQ(statuses.back(), "1 meciuri în așteptare; reîncerc automat.");
}

TEST_F(SyncPass, IneligibleGamesComeBackWhenTheRosterChanges) {
  seedLeague(jsonValue::array({game(7, "Zed"), game(6)}));
  pass();
  auto signature = rosterSignature(e.config);
  ASSERT_TRUE(signature);
  EXPECT_EQ(e.state.Ignored, (std::map<std::string, std::string>{{"7", *signature}}));
  EXPECT_TRUE(e.state.Pending.empty());
  EXPECT_EQ(statuses.back(), "La zi\r\nIstoricul verificat este sincronizat cu site-ul.");

  // Seen again under the same roster: skipped without a fetch.
  clock += 30s;
  EXPECT_TRUE(requestsDuring([&] { pass(); }, kGames).empty());

  seedRoster(R"(["Ana","Bogdan#EUNE","Cezar","Zed"])");
  clock += 301s;  // the configuration is refetched
  EXPECT_EQ(requestsDuring([&] { pass(); }, kGames), std::vector<std::string>{"7"});
  EXPECT_TRUE(e.state.Done.contains("7"));
  EXPECT_TRUE(e.state.Pending.empty());
}

// A site that sends new aliases with every configuration cannot make the
// engine hold more than its last two replies' worth; an alias left out of one
// reply is still known until the next.
TEST_F(SyncPass, TheAliasesHeldAreThoseOfTheLastTwoConfigurations) {
  seedLeague(jsonValue::array());
  using aliasMap = std::map<std::string, std::string>;
  struct fetchCase {
    const char* reply;  // the configuration's aliases
    aliasMap held;      // what the engine holds after the pass
  } fetches[] = {
      {R"({"A1":"Ana","A2":"Cezar"})", {{"A1", "Ana"}, {"A2", "Cezar"}}},
      {R"({"B1":"Cezar"})", {{"A1", "Ana"}, {"A2", "Cezar"}, {"B1", "Cezar"}}},
      {R"({"C1":"Ana"})", {{"B1", "Cezar"}, {"C1", "Ana"}}},
      // The newest reply's value wins over the previous reply's.
      {R"({"B1":"Ana","D1":"Cezar"})", {{"B1", "Ana"}, {"C1", "Ana"}, {"D1", "Cezar"}}},
      {R"({})", {{"B1", "Ana"}, {"D1", "Cezar"}}},
      {R"({})", {}},
  };
  for (const fetchCase& f : fetches) {
    SCOPED_TRACE(f.reply);
    seedRoster(R"(["Ana","Bogdan#EUNE","Cezar"])", f.reply);
    pass();
    EXPECT_EQ(e.config.Aliases, f.held);
    clock += 301s;  // the configuration is fetched again on the next pass
  }
}

TEST_F(SyncPass, UnclearUploadVerdictsKeepTheGamePending) {
  seedLeague(jsonValue::array({game(5)}));
  struct passCase {
    const char* body;
    const char* error;
  };
  for (const passCase& c : {passCase{R"({"ok":false,"match_results":[{"game_id":"5","status":"added"}]})",
                             "Serverul nu a confirmat salvarea. Reîncerc automat."},
                        passCase{R"({"ok":true,"match_results":[]})",
                             "Serverul nu a confirmat dacă meciul este nou sau existent. Reîncerc automat."},
                        passCase{R"({"ok":true,"match_results":[{"game_id":"5","status":"fine"}]})",
                             "Serverul nu a confirmat dacă meciul este nou sau existent. Reîncerc automat."}}) {
    jsonValue rule = jsonValue::array({{{"method", "POST"}, {"path", "/api/sync"}, {"status", 200}, {"body", c.body}}});
    ASSERT_TRUE(site().rules(rule.dump()));
    auto result = e.cycle();
    ASSERT_FALSE(result) << c.body;
    EXPECT_EQ(result.error().text(), c.error);
    EXPECT_TRUE(e.state.Pending.contains("5"));
    EXPECT_TRUE(e.state.Done.empty());
    clock += 30s;
  }
  // Listed twice: the last verdict counts, and a later one never replaces the receipt.
  ASSERT_TRUE(site().rules(
      R"([{"method":"POST","path":"/api/sync","status":200,"times":1,
           "body":"{\"ok\":true,\"match_results\":[{\"game_id\":\"5\",\"status\":\"added\"},{\"game_id\":\"5\",\"status\":\"existing\"}]}"}])"));
  pass();
  EXPECT_EQ(e.state.Receipts["5"], "existing");
  EXPECT_EQ(e.state.Total, 1);
  e.state.Done.clear();  // as if pruned: the total still counts receipts
  e.state.Pending["5"] = 0;
  clock += 30s;
  pass();
  EXPECT_EQ(e.state.Receipts["5"], "existing");
  EXPECT_EQ(e.state.Total, 1);
}

TEST_F(SyncPass, ARefusedLeagueCertificateIsItsOwnStatusAndIsLoggedOncePerCertificate) {
  // Beside the League client: one presenting a leaf from another root, one
  // whose leaf has expired (see CMakeLists.txt). The pass trusts the League
  // root as the program does.
  seedLeague(jsonValue::array({game(5)}));
  auto lockfileOf = [](const char* label) {
    const char* path = std::getenv((std::string("QV_SIM_") + label + "_LOCKFILE").c_str());
    return path ? test::readWholeFile(test::hostPath(path)).value_or("") : std::string();
  };
  std::string current = "LEAGUE";
  e.discover = [&, root = league_->Base.rootPem()] { return clientFromLockfile(lockfileOf(current.c_str()), root); };
  const std::string logPath = dir.file("startup.log");
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(logPath));
  auto logged = [&] {
    int n = 0;
    std::istringstream lines(test::readWholeFile(logPath).value_or(""));
    for (std::string line; std::getline(lines, line);) n += line.find("League client certificate refused") != std::string::npos;
    return n;
  };

  struct passStep {
    const char* label;
    const char* status;  // the status line the pass leaves
    int logLines;        // refusals logged so far
  } steps[] = {
      {"FOREIGN", kLeagueCertificateForeignText, 1},
      {"FOREIGN", kLeagueCertificateForeignText, 1},  // the same certificate: logged once
      {"EXPIRED", kLeagueCertificateDatesText, 2},    // another certificate
      {"EXPIRED", kLeagueCertificateDatesText, 2},
      {"FOREIGN", kLeagueCertificateForeignText, 2},  // a peer alternating: each named once
      {"EXPIRED", kLeagueCertificateDatesText, 2},
      {"LEAGUE", "La zi\r\nIstoricul verificat este sincronizat cu site-ul.", 2},
      {"EXPIRED", kLeagueCertificateDatesText, 3},    // trusted in between: news again
  };
  for (const passStep& step : steps) {
    SCOPED_TRACE(step.label);
    current = step.label;
    auto done = e.cycle();
    const std::string shown = done ? statuses.back() : done.error().text();
    EXPECT_EQ(shown, step.status);
    if (!done) {
      EXPECT_TRUE(done.error().is(errLeagueCertificate));
    }
    EXPECT_EQ(logged(), step.logLines);
    clock += 30s;
  }
  const std::string log = test::readWholeFile(logPath).value_or("");
  EXPECT_NE(log.find("League client certificate refused (does not chain to the League root): subject CN=rclient, "
                     "valid from "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("League client certificate refused (outside its validity period): subject CN=rclient, valid "
                     "from 2020-01-01 00:00:00 UTC to 2020-02-01 00:00:00 UTC"),
            std::string::npos)
      << log;
  // Nothing reached the refused clients, and the game came through the trusted one only.
  for (const char* label : {"foreign", "expired"}) EXPECT_TRUE(test::findSim(label)->events().Requests.empty()) << label;
  EXPECT_TRUE(e.state.Done.contains("5"));
  resetStartupLog();
}

// A pass talks to each peer over one kept connection, uploads included, and
// leaves none open for the half minute until the next pass.
TEST_F(SyncPass, OnePassOneConnectionToEachPeerNoneLeftOpen) {
  seedLeague(jsonValue::array({game(3), game(2), game(1)}));
  const test::simEvents leagueBefore = league_->Base.events();
  const test::simEvents siteBefore = site().Base.events();
  pass();
  ASSERT_EQ(e.state.Done.size(), 3u);
  const test::simEvents leagueAfter = league_->Base.events();
  const test::simEvents siteAfter = site().Base.events();
  EXPECT_EQ(leagueAfter.Accepted - leagueBefore.Accepted, 1);
  // config, identity, three uploads
  EXPECT_EQ(siteAfter.Requests.size() - siteBefore.Requests.size(), 5u);
  EXPECT_EQ(siteAfter.Accepted - siteBefore.Accepted, 1);
  EXPECT_TRUE(test::waitFor([&] { return league_->Base.events().allClosed() && site().Base.events().allClosed(); }))
      << "a connection is still open after the pass";
}

// The file is written when the state changed and only then: a pass that finds
// nothing new leaves it alone (here it holds a marker the pass would replace).
TEST_F(SyncPass, APassThatChangesNothingDoesNotRewriteTheState) {
  seedLeague(jsonValue::array({game(1)}));
  int told = 0;
  e.changed = [&](const state&, bool) { ++told; };
  pass();
  ASSERT_TRUE(e.state.Done.contains("1"));
  ASSERT_TRUE(writeFileAtomic(statePath, "marker"));

  clock += 30s;
  told = 0;
  pass();
  EXPECT_EQ(test::readWholeFile(statePath), "marker");
  EXPECT_GT(told, 0);  // the surface is still told the state after each step

  seedLeague(jsonValue::array({game(2), game(1)}));
  clock += 30s;
  e.historyTime = {};
  pass();
  const loadedState read = loadState(statePath);
  ASSERT_FALSE(read.Err);
  EXPECT_EQ(read.State.Done, e.state.Done);
  EXPECT_TRUE(read.State.Done.contains("2"));
}

// The journal is a window on the pass, never part of it: one that cannot be
// written is logged once and skipped, and the games go exactly as they would
// without it; it is written again once it can be.
TEST_F(SyncPass, AJournalThatCannotBeWrittenCostsNoGame) {
  seedLeague(jsonValue::array({game(7, "Zed"), game(2), game(1)}));
  e.journalPath = dir.file("Tessomardel/sync-journal.json");
  ASSERT_TRUE(createPrivateDirs(e.journalPath));  // a folder in its place: every write fails
  const std::string logPath = dir.file("startup.log");
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(logPath));

  pass();
  EXPECT_EQ(keysOf(e.state.Done), (std::set<std::string>{"1", "2"}));
  EXPECT_EQ(keysOf(e.state.Ignored), std::set<std::string>{"7"});
  EXPECT_EQ(statuses.back(), kUpToDateText);
  seedLeague(jsonValue::array({game(3), game(7, "Zed"), game(2), game(1)}));
  clock += 30s;
  pass();
  EXPECT_EQ(keysOf(e.state.Done), (std::set<std::string>{"1", "2", "3"}));
  EXPECT_EQ(loadState(statePath).State, e.state);

  std::filesystem::remove(e.journalPath);
  clock += 30s;
  pass();  // nothing new: what was kept in memory is written now
  resetStartupLog();
  const std::string log = test::readWholeFile(logPath).value_or("");
  std::size_t lines = 0;
  for (auto at = log.find("sync journal not written"); at != std::string::npos;
       at = log.find("sync journal not written", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << log;  // once, not on every pass
  auto journal = journalFromBytes(readFile(e.journalPath).value_or(""));
  ASSERT_TRUE(journal);
  std::vector<std::string> order;
  for (const auto& entry : journal->Games) order.push_back(entry.GameID + " " + entry.Outcome);
  EXPECT_EQ(order, (std::vector<std::string>{"3 uploaded", "7 ignored", "2 uploaded", "1 uploaded"}));
}

// Written once at the end of a pass, and only when an entry changed: a game
// that answers 404 again, or nothing new at all, leaves the file alone.
TEST_F(SyncPass, TheJournalIsWrittenOnlyWhenAnEntryChanged) {
  seedLeague(jsonValue::array({game(2), game(1)}), jsonValue::array({2}));
  e.journalPath = dir.file("Tessomardel/sync-journal.json");
  int told = 0;
  e.journalChanged = [&](const syncJournal&) { ++told; };
  pass();
  EXPECT_EQ(told, 1);
  auto journal = journalFromBytes(readFile(e.journalPath).value_or(""));
  ASSERT_TRUE(journal);
  ASSERT_EQ(journal->Games.size(), 2u);
  EXPECT_EQ(journal->Games[0].Reason, kGameNotFoundText);
  EXPECT_EQ(journal->Games[0].At, unixSeconds(kStart));

  ASSERT_TRUE(writeFileAtomic(e.journalPath, "marker"));
  for (int i = 0; i < 2; ++i) {
    clock += 30s;
    e.historyTime = {};
    pass();
  }
  EXPECT_EQ(test::readWholeFile(e.journalPath), "marker");
  EXPECT_EQ(told, 1);
  EXPECT_GT(e.state.Pending["2"], unixSeconds(kStart));  // it was tried again

  seedLeague(jsonValue::array({game(2), game(1)}));
  clock += 30s;
  pass();
  EXPECT_EQ(told, 2);
  journal = journalFromBytes(readFile(e.journalPath).value_or(""));
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->Games[0].GameID, "2");
  EXPECT_EQ(journal->Games[0].Outcome, kOutcomeUploaded);
  EXPECT_EQ(journal->Games[0].At, unixSeconds(clock));
}

}  // namespace
}  // namespace qv
