// Pairing through the engine against the site simulator.
#include <gtest/gtest.h>

#include "base/files.h"
#include "sync/engine.h"
#include "sync_fixture.h"

namespace qv {
namespace {

// Gives each test an engine of its own, pointed at the site simulator and at a state file. The
// changed callback counts its calls and keeps the last values, so tests can tell a silent refusal
// from a notified change.
class PairTest : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    // A fatal failure or a skip in the base SetUp only returns from that function, so it has to be
    // checked here before site() is used.
    if (HasFatalFailure() || IsSkipped()) return;
    e.path = statePath;
    e.endpoint = site().url();
    // The callback holds a pointer to the fixture, which owns the engine, so the pointer lasts as
    // long as the engine does. The owner is copied because the state is only lent for the call.
    e.changed = [this](const state& s, bool connected) {
      ++notified;
      lastConnected = connected;
      lastOwner = s.Owner;
    };
  }

  // The marker tells a file that was never written from one that is empty.
  std::string fileText() { return readFile(statePath).value_or("<missing>"); }

  engine e;
  int notified = 0;
  bool lastConnected = false;
  std::string lastOwner;
};

TEST_F(PairTest, StoresTheTokenProtectedAndResetsTheSchedule) {
  const std::string token = test::tokenFor("pair-ok");
  seedAccount("OK-1", token, "Ana");
  // Old values are planted first; on a new engine the checks for reset fields could pass without
  // pair() doing anything.
  e.configTime = systemNow();
  e.historyTime = systemNow();
  e.identitySignature = "puuid";
  e.state.RiotName = "old";

  ASSERT_TRUE(e.pair("OK-1"));
  EXPECT_EQ(e.token, token);
  EXPECT_EQ(e.state.Owner, "Ana");
  EXPECT_EQ(e.state.Discord, "Ana.discord");
  EXPECT_EQ(e.state.RiotName, "");
  EXPECT_EQ(e.identitySignature, "");
  EXPECT_EQ(e.configTime, timePoint{});
  EXPECT_EQ(e.historyTime, timePoint{});
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(lastConnected);

  // The two halves belong together: the token must not be readable in the file, yet loadState must
  // give it back unchanged.
  EXPECT_EQ(fileText().find(token), std::string::npos);
  auto loaded = loadState(statePath);
  ASSERT_FALSE(loaded.Err);
  EXPECT_EQ(loaded.Token, token);
  EXPECT_EQ(loaded.State, e.state);

  // One-time: the same code again is refused.
  auto again = e.pair("OK-1");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "Cod invalid sau expirat. Generează unul nou cu /sync.");
}

TEST_F(PairTest, RefusedCodesLeaveEverythingAsItWas) {
  seedAccount("REAL-1", test::tokenFor("refused"), "Ana");
  // The code real-1 differs from the seeded one only in case and is still refused. It has to stay
  // last, because the final check reads the last request.
  for (const std::string code : {"NOPE", "", "real-1"}) {
    SCOPED_TRACE(code);
    auto r = e.pair(code);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is(errPairCode));
    EXPECT_EQ(r.error().text(), "Cod invalid sau expirat. Generează unul nou cu /sync.");
  }
  EXPECT_EQ(e.token, "");
  EXPECT_EQ(e.state, freshState());
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(fileText(), "<missing>");
  // Shows that the code goes to the site as typed, without being changed to upper case.
  EXPECT_EQ(site().last("/api/sync/pair")->Body, R"({"code":"real-1"})");
}

TEST_F(PairTest, TokenMustBeExactly64Bytes) {
  for (std::size_t size : {std::size_t{63}, std::size_t{65}, std::size_t{0}}) {
    SCOPED_TRACE(size);
    const std::string reply = R"({"token":")" + std::string(size, 't') + R"(","summoner_name":"Ana"})";
    std::string escaped;
    // The reply travels as a string inside the JSON of the rule, so its quotes must be escaped. It
    // holds no backslashes, so quotes are enough.
    for (char c : reply) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    // The site answers 200 with an owner name, which leaves the token's length as the only ground
    // for refusal.
    ASSERT_TRUE(site().rules(R"([{"path":"/api/sync/pair","status":200,"body":")" + escaped + "\"}]"));
    auto r = e.pair("ANY");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "Răspuns de conectare invalid.");
  }
  EXPECT_EQ(e.token, "");
  EXPECT_EQ(e.state, freshState());
  EXPECT_EQ(fileText(), "<missing>");
}

// A code of the same community player keeps the sync history; another
// player's code starts afresh. Names compare by the part before '#',
// trimmed, without regard to case.
TEST_F(PairTest, OwnerChangeIsDecidedByTheBaseName) {
  struct pairCase {
    std::string stored;
    std::string replyOwner;
    bool keepsHistory;
  };
  const pairCase cases[] = {
      {"Ana", "ana", true},       {"Ana", "  Ana  ", true},  {"Ana", "Ana#EUNE", true},
      {"Ana#EUNE", "ANA#RO", true}, {"Ana", "Bogdan", false}, {"Ana", "Ana Maria", false},
      {"", "Bogdan", true},  // first pairing: games found earlier stay
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored + " -> " + c.replyOwner);
    // Codes work only once, so each round needs a new one.
    const std::string code = "OWN-" + std::to_string(++n);
    const std::string token = test::tokenFor("owner" + std::to_string(n));
    seedAccount(code, token, c.replyOwner);
    // The engine is shared by all rounds; without this reset, one round's history would leak into
    // the next.
    e.state = freshState();
    e.state.Owner = c.stored;
    e.state.Pending = {{"11", 0}};
    e.state.Done = {{"10", 1772900000}};
    e.state.Receipts = {{"10", "added"}};
    e.state.Total = 1;

    ASSERT_TRUE(e.pair(code));
    // The owner is stored exactly as the site sent it, spaces and tag included; trimming serves
    // the comparison only.
    EXPECT_EQ(e.state.Owner, c.replyOwner);
    EXPECT_EQ(e.token, token);
    EXPECT_EQ(e.state.Pending.size(), c.keepsHistory ? 1u : 0u);
    EXPECT_EQ(e.state.Done.size(), c.keepsHistory ? 1u : 0u);
    EXPECT_EQ(e.state.Total, c.keepsHistory ? 1 : 0);
    EXPECT_EQ(loadState(statePath).State, e.state);
  }
}

TEST_F(PairTest, FailedSaveKeepsThePreviousToken) {
  const std::string first = test::tokenFor("first");
  seedAccounts({{"SAVE-1", first, "Ana", ""}, {"SAVE-2", test::tokenFor("second"), "Bogdan", ""}});
  ASSERT_TRUE(e.pair("SAVE-1"));
  const state before = e.state;
  const int notifiedBefore = notified;

  // The state folder's place is taken by a file: nothing can be saved.
  ASSERT_TRUE(writeFileAtomic(dir.file("blocked"), "x"));
  // A path below a regular file cannot be created, so the save fails after the site has already
  // accepted the code. Token, state and notifications must then stay as they were.
  e.path = dir.file("blocked") + "/state.json";
  auto r = e.pair("SAVE-2");
  ASSERT_FALSE(r);
  EXPECT_EQ(e.token, first);
  EXPECT_EQ(e.state, before);
  EXPECT_EQ(e.identitySignature, "");
  EXPECT_EQ(notified, notifiedBefore);

  // The code was spent at the site all the same.
  e.path = statePath;
  // The path works again by now, so this refusal can come only from the spent code.
  auto again = e.pair("SAVE-2");
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().is(errPairCode));
  EXPECT_EQ(loadState(statePath).Token, first);
}

TEST_F(PairTest, NoConnectionIsReportedAsSuch) {
  // Points at a loopback port where no server is expected. The message must differ from the one
  // for a bad code, so that the user does not fetch a new code for a network failure.
  e.endpoint = "https://127.0.0.1:1";
  auto r = e.pair("ANY");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "Conexiune indisponibilă; reîncerc automat.");
}

}  // namespace
}  // namespace qv
