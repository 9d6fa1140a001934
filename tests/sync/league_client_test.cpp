// League client access: the lockfile, authenticated requests over the pinned
// root, and discovery, against the League client simulator.
#include <gtest/gtest.h>

#include "base/crypto.h"
#include "base/files.h"
#include "base/log.h"
#include "league_env.h"
#include "support/prerequisite.h"
#include "support/temp_folder.h"
#include "sync/league_client.h"

namespace qv {
namespace {

// One lockfile text and its outcome. The endpoint is compared only for accepted rows, so refused
// rows leave it at its default.
struct lockfileCase {
  const char* text;
  const errorKind* expected;  // nullptr: accepted
  const char* endpoint = "";
};

class Lockfile : public ::testing::TestWithParam<lockfileCase> {};

// Parsing alone is under test: the root is empty and no request is sent, so the ports in the table
// need no listener.
TEST_P(Lockfile, IsCheckedFieldsFirstThenPort) {
  const auto& c = GetParam();
  auto client = clientFromLockfile(c.text, "");
  if (c.expected == nullptr) {
    ASSERT_TRUE(client) << client.error().text();
    EXPECT_EQ(client->endpoint, c.endpoint);
    EXPECT_EQ(client->password, "pw");
    ASSERT_TRUE(client->http);
    EXPECT_EQ(client->http->timeLimit(), std::chrono::seconds(10));
  } else {
    ASSERT_FALSE(client);
    EXPECT_TRUE(client.error().is(*c.expected)) << client.error().text();
  }
}

// The accepted rows pin the port range's ends, 1 and 65535, and show that surrounding spaces and a
// trailing CRLF are tolerated. The last rows fix the order of the checks: port 0 alone gives
// errLockfilePort, but port 0 together with an extra field, a scheme other than https or an empty
// password must give errLockfileInvalid, so the port may be judged only once the fields are right.
INSTANTIATE_TEST_SUITE_P(
    Table, Lockfile,
    ::testing::Values(lockfileCase{"LeagueClient:1:443:pw:https", nullptr, "https://127.0.0.1:443"},
                      lockfileCase{"LeagueClient:1:1:pw:https\r\n", nullptr, "https://127.0.0.1:1"},
                      lockfileCase{"  LeagueClient:1:65535:pw:https ", nullptr, "https://127.0.0.1:65535"},
                      lockfileCase{"LeagueClient:1:0:pw:https", &errLockfilePort},
                      lockfileCase{"LeagueClient:1:65536:pw:https", &errLockfilePort},
                      lockfileCase{"LeagueClient:1:44x:pw:https", &errLockfilePort},
                      lockfileCase{"LeagueClient:1:-5:pw:https", &errLockfilePort},
                      lockfileCase{"LeagueClient:1::pw:https", &errLockfilePort},
                      lockfileCase{"LeagueClient:1:0:pw:https:extra", &errLockfileInvalid},
                      lockfileCase{"LeagueClient:1:0:pw:http", &errLockfileInvalid},
                      lockfileCase{"LeagueClient:1:0::https", &errLockfileInvalid},
                      lockfileCase{"", &errLockfileInvalid}));

TEST(LcuHttpError, IsComparedByItsCode) {
  const error e = lcuHTTPError(404);
  EXPECT_TRUE(isLcuHTTPError(e, 404));
  EXPECT_FALSE(isLcuHTTPError(e, 500));
  // The same text without the code must not match, which shows that the comparison never falls
  // back on the message.
  EXPECT_FALSE(isLcuHTTPError(error("Clientul League încă nu are datele disponibile (404)."), 404));
  EXPECT_EQ(e.text(), "Clientul League încă nu are datele disponibile (404).");
}

// Tests that share one running simulator. Its rules outlive a test, so they are cleared on both
// sides of each one.
class LeagueClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = test::findLeagueSim();
    QV_NEEDS(sim_, "the League client simulator");
    ASSERT_TRUE(sim_->Base.setRules("[]"));
  }
  // GoogleTest calls this even when SetUp stopped early, so sim_ may still be empty here. Clearing
  // the rules keeps a delay or a forced status from reaching the next test.
  void TearDown() override {
    if (sim_) (void)sim_->Base.setRules("[]");
  }
  // Valid only after SetUp has found the simulator, since the optional is dereferenced unchecked.
  const test::leagueSim& sim() const { return *sim_; }
  // Builds a client from the simulator's own lockfile and the given root. ASSERT_TRUE needs a void
  // function, so a parse failure is recorded with EXPECT_TRUE and a default client is returned.
  leagueClient client(const std::string& root) const {
    auto c = clientFromLockfile(sim().lockfile(), root);
    EXPECT_TRUE(c) << c.error().text();
    return c.value_or(leagueClient{});
  }

 private:
  std::optional<test::leagueSim> sim_;
};

TEST_F(LeagueClientTest, GetsWithBasicAuthOverThePinnedRoot) {
  const auto c = client(sim().Base.rootPem());
  jsonValue summoner;
  ASSERT_TRUE(c.get("/lol-summoner/v1/current-summoner", summoner));
  EXPECT_EQ(summoner["puuid"], "puuid-ana/1");
  const auto requests = sim().Base.requests();
  ASSERT_FALSE(requests.empty());
  // The simulator keeps its records across tests, so only the newest request is known to come from
  // this one.
  EXPECT_EQ(requests.back().header("Authorization"),
            "Basic " + base64Encode("riot:quarvelin-league-password"));
}

TEST_F(LeagueClientTest, OtherStatusesAreLcuErrorsAndTheWrongPasswordIsRefused) {
  auto c = client(sim().Base.rootPem());
  jsonValue game;
  auto gone = c.get("/lol-match-history/v1/games/1008", game);
  ASSERT_FALSE(gone);
  EXPECT_TRUE(isLcuHTTPError(gone.error(), 404)) << gone.error().text();

  // Changing the field on an existing client is enough: the next request must already carry the
  // new password.
  c.password = "wrong";
  auto refused = c.get("/lol-gameflow/v1/gameflow-phase", game);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(isLcuHTTPError(refused.error(), 401)) << refused.error().text();
}

TEST_F(LeagueClientTest, RedirectIsNotFollowedAndBadJsonIsTheDecodersError) {
  // The redirect points at port 1 of this machine. A client that followed it would end with a
  // connection error, not with the 302 expected below.
  ASSERT_TRUE(sim().Base.setRules(
      R"([{"path":"/lol-gameflow/v1/session","status":302,"location":"https://127.0.0.1:1/"},
          {"path":"/lol-gameflow/v1/gameflow-phase","status":200,"body":"{not json"}])"));
  const auto c = client(sim().Base.rootPem());
  jsonValue value;
  auto moved = c.get("/lol-gameflow/v1/session", value);
  ASSERT_FALSE(moved);
  EXPECT_TRUE(isLcuHTTPError(moved.error(), 302));
  auto bad = c.get("/lol-gameflow/v1/gameflow-phase", value);
  ASSERT_FALSE(bad);
  // A null kind tells a decoding failure apart from the client's own errors, such as
  // errLeagueUnreachable, which callers recognise by kind.
  EXPECT_EQ(bad.error().kind(), nullptr) << bad.error().text();
}

TEST_F(LeagueClientTest, ACertificateOutsideTheLeagueRootIsNamedAndNeverGetsTheRequest) {
  // Two more League clients run beside this test: one whose leaf comes from
  // a root the program does not trust, one whose leaf expired in 2020. The
  // program trusts its build's League root, as discovery sets it up.
  struct clientCase {
    const char* label;
    certRefusal why;
    const char* text;
    const char* dates;  // the validity the log line names, when fixed
  } cases[] = {
      {"foreign", certRefusal::notChained, kLeagueCertificateForeignText, nullptr},
      {"expired", certRefusal::outsideValidity, kLeagueCertificateDatesText,
       "valid from 2020-01-01 00:00:00 UTC to 2020-02-01 00:00:00 UTC"},
  };
  for (const clientCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto other = test::findSim(c.label);
    QV_NEEDS(other, std::string("the League client simulator labelled ") + c.label);
    // findSim reads only the common variables, so the lockfile path is fetched here: "foreign"
    // gives QV_SIM_FOREIGN_LOCKFILE. The label is a plain char pointer, so it is compared through
    // std::string to compare characters and not addresses.
    const std::string variable = "QV_SIM_" + std::string(c.label == std::string("foreign") ? "FOREIGN" : "EXPIRED") +
                                 "_LOCKFILE";
    const char* lockfile = std::getenv(variable.c_str());
    ASSERT_NE(lockfile, nullptr);
    auto c1 = clientFromLockfile(test::readWholeFile(test::hostPath(lockfile)).value_or(""));
    ASSERT_TRUE(c1) << c1.error().text();
    jsonValue value;
    auto refused = c1->get("/lol-summoner/v1/current-summoner", value);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(errLeagueCertificate)) << refused.error().text();
    // All certificate refusals share one kind; the code carries the certRefusal value that says
    // which check failed.
    EXPECT_EQ(refused.error().code(), static_cast<int>(c.why));
    EXPECT_EQ(refused.error().text(), c.text);
    EXPECT_TRUE(refused.error().detail().starts_with("subject CN=rclient, valid from ")) << refused.error().detail();
    if (c.dates) {
      EXPECT_NE(refused.error().detail().find(c.dates), std::string::npos) << refused.error().detail();
    }
    // The password never left: the simulator saw connections, no request.
    EXPECT_TRUE(test::waitFor([&] { return other->events().allClosed(); }));
    // allClosed also holds at zero connections, so this check is what proves that the client
    // really reached the simulator before refusing it. Without it, an empty request list would
    // prove nothing.
    EXPECT_GT(other->events().Accepted, 0);
    EXPECT_TRUE(other->events().Requests.empty());
  }
}

TEST_F(LeagueClientTest, TimeLimitAndClosedPortSayTheClientIsAwaited) {
  ASSERT_TRUE(sim().Base.setRules(R"([{"path":"/lol-gameflow/v1/session","delay":30}])"));
  auto c = client(sim().Base.rootPem());
  // Cut from the default of ten seconds so that the limit expires well before the delayed answer
  // and the test stays short.
  c.http->setTimeLimit(std::chrono::milliseconds(500));
  jsonValue value;
  auto slow = c.get("/lol-gameflow/v1/session", value);
  ASSERT_FALSE(slow);
  EXPECT_TRUE(slow.error().is(errLeagueUnreachable));
  // Port 1 passes the lockfile's range check, so the failure comes from connecting, not from
  // parsing. It must give the same kind as the timeout above.
  auto closed = clientFromLockfile("LeagueClient:1:1:pw:https", sim().Base.rootPem());
  ASSERT_TRUE(closed);
  auto refused = closed->get("/lol-gameflow/v1/session", value);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(errLeagueUnreachable));
}

TEST_F(LeagueClientTest, DiscoveryFindsTheLockfileWhereTheClientWritesIt) {
  // Natively the simulator's folder stands in for C:\Riot Games\League of
  // Legends; under Wine it writes into that very folder of the prefix.
  auto found = discoverLeague();
  ASSERT_TRUE(found) << found.error().text();
  // The port is known only through the lockfile, so a matching endpoint shows that discovery read
  // this simulator's file.
  EXPECT_EQ(found->endpoint, sim().Base.Url);
  EXPECT_EQ(found->password, "quarvelin-league-password");
  jsonValue phase;
  EXPECT_TRUE(found->get("/lol-gameflow/v1/gameflow-phase", phase));  // the build's own League root
  EXPECT_EQ(phase, "InProgress");
}

TEST_F(LeagueClientTest, CandidatesAreTriedInOrderUntilOneParses) {
  test::tempFolder dir;
  ASSERT_TRUE(writeFileAtomic(dir.file("bad"), "LeagueClient:1:0:pw:https"));
  ASSERT_TRUE(writeFileAtomic(dir.file("good"), "LeagueClient:1:4242:pw:https"));
  // The missing file and the one with port 0 are passed over, and the third wins with port 4242.
  // The simulator's valid lockfile comes last: had the order been ignored, the endpoint could have
  // been the simulator's. Nothing connects to 4242, as parsing is enough to choose a candidate.
  auto found = clientFromCandidates({dir.file("missing"), dir.file("bad"), dir.file("good"), sim().LockfilePath});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->endpoint, "https://127.0.0.1:4242");
  auto none = clientFromCandidates({dir.file("missing"), dir.file("bad")});
  ASSERT_FALSE(none);
  // When no candidate parses, the caller sees errLeagueClosed and not the port error of the bad
  // file.
  EXPECT_TRUE(none.error().is(errLeagueClosed));
  EXPECT_EQ(none.error().text(), "League of Legends nu este deschis.");
}

TEST_F(LeagueClientTest, APlantedHugeLockfileIsPassedOverAndNamedOnce) {
  test::tempFolder dir;
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(dir.file("startup.log")));
  // A sparse gigabyte where a fixed installation folder is looked at.
  const std::string planted = dir.file("lockfile");
  ASSERT_TRUE(writeFileAtomic(planted, ""));
  // Growing the empty file sets its length to 1,073,741,824 bytes without writing them, far past
  // the 4096 bytes the log line names as the limit.
  std::filesystem::resize_file(std::filesystem::path(std::u8string(planted.begin(), planted.end())), 1ull << 30);
  ASSERT_TRUE(writeFileAtomic(dir.file("good"), "LeagueClient:1:4242:pw:https\r\n"));

  // Lives across all passes because it remembers what was already reported; a new one in each call
  // would let the line be logged again.
  lockfileSkips skips;
  // Two calls in each of three passes look at the planted file six times, both when nothing else
  // is found and when a good candidate follows.
  for (int pass = 0; pass < 3; ++pass) {
    auto none = clientFromCandidates({planted, dir.file("missing")}, skips);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().is(errLeagueClosed)) << none.error().text();
    auto found = clientFromCandidates({planted, dir.file("good")}, skips);
    ASSERT_TRUE(found) << found.error().text();
    EXPECT_EQ(found->endpoint, "https://127.0.0.1:4242");
  }
  resetStartupLog();
  const std::string log = readFile(dir.file("startup.log")).value_or("");
  const std::string line = "League lockfile skipped: read " + escapeLogText(planted) + ": larger than 4096 bytes\n";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // The first and the last match are at the same place, so the line occurs exactly once.
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
  EXPECT_EQ(log.find("missing"), std::string::npos) << log;  // a missing candidate is no news
}

}  // namespace
}  // namespace qv
