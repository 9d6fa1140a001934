// The lobby task against the League client simulator playing ten machines
// that share one lobby: the user's program creates and invites, the others
// accept from their clients, the players on the wrong side move with their
// own program; and what the task never asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "base/window_messages.h"
#include "lobby/lobby_task.h"
#include "support/prerequisite.h"
#include "sync/league_env.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

struct countingPoster : uiPoster {
  std::atomic<int> posts{0};
  void post(unsigned message) override {
    if (message == msgLobbyChanged) ++posts;
  }
};

// One line of the simulator's request log: "<client> <METHOD> <target>".
struct loggedRequest {
  std::string Client;
  std::string Method;
  std::string Target;
};

// Where the simulator's clients are: their lockfiles and the request log.
struct lobbySim {
  test::leagueSim League;
  std::string ClientsDir;
  std::string RequestsPath;

  std::string lockfile(int client) const {
    if (client == 0) return League.lockfile();
#ifdef _WIN32
    const char* sep = "\\";
#else
    const char* sep = "/";
#endif
    return test::readWholeFile(ClientsDir + sep + std::to_string(client) + sep + "lockfile").value_or("");
  }

  std::vector<loggedRequest> requests() const {
    std::vector<loggedRequest> out;
    std::istringstream in(test::readWholeFile(RequestsPath).value_or(""));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      loggedRequest r;
      fields >> r.Client >> r.Method >> r.Target;
      out.push_back(std::move(r));
    }
    return out;
  }
};

std::optional<lobbySim> findLobbySim() {
  auto league = test::findLeagueSim();
  const char* clients = std::getenv("QV_SIM_LEAGUE_CLIENTS");
  const char* requests = std::getenv("QV_SIM_LEAGUE_REQUESTS");
  if (!league || !clients || !requests) return std::nullopt;
  return lobbySim{std::move(*league), test::hostPath(clients), test::hostPath(requests)};
}

// Blue: the user Ana and four players with Riot IDs; red: four more, one
// with no tag (invited by hand) and one whose Riot ID the client does not
// know. The name is longer than a lobby name may be.
overlaySeries championship() {
  overlaySeries s;
  s.ID = "12";
  s.Name = "Campionatul de vară al comunității nr. 12";
  s.Teams = {seriesTeam{1, {{"Ana", {}}, {"Bogdan#EUNE", {}}, {"Cezar#EUW", {}}, {"Dana#RO", {}}, {"Emil#EUW", {}}}},
             seriesTeam{2,
                        {{"Flavia#EUW", {}}, {"Gelu#EUW", {}}, {"Horia#EUW", {}}, {"Ioana", {}}, {"Jean#XX", {}}}}};
  return s;
}

class LobbyTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = findLobbySim();
    QV_NEEDS(sim_, "the League client simulator with ten clients (harness.py --sim league:clients=10)");
    root_ = sim_->League.Base.rootPem();
    // A new round: no lobby, the default summoners, the test's own keys.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    epoch_ = info->name();
    ASSERT_TRUE(seed(""));
    logStart_ = sim_->requests().size();
  }

  bool seed(const std::string& extra) const {
    return sim_->League.seed(R"({"summoner": {"gameName": "Ana", "tagLine": "EUW", "puuid": "puuid-ana"},)"
                             R"( "lobby_epoch": ")" + epoch_ + "\"" + (extra.empty() ? "" : ", " + extra) + "}");
  }

  // Client i as its own machine sees it (not through the task).
  leagueClient machine(int client) const {
    auto c = clientFromLockfile(sim_->lockfile(client), root_);
    EXPECT_TRUE(c) << c.error().text();
    return c.value_or(leagueClient{});
  }

  // The discovery a task of machine i uses.
  leagueDiscovery discovery(int client, std::chrono::milliseconds limit = kLeagueTimeLimit) const {
    const std::string lockfile = sim_->lockfile(client);
    const std::string root = root_;
    return [lockfile, root, limit]() -> result<leagueClient> {
      auto c = clientFromLockfile(lockfile, root);
      if (c) c->http->setTimeLimit(limit);
      return c;
    };
  }

  // The requests of this test only.
  std::vector<loggedRequest> requests() const {
    auto all = sim_->requests();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(logStart_, all.size())), all.end()};
  }

  // Waits (bounded) until the task's view satisfies pred.
  template <typename Pred>
  static bool waitView(const lobbyTask& task, Pred pred) {
    return test::waitFor([&] { return pred(task.lobbySnapshot()); }, 60s);
  }
  static bool idle(const lobbyTask& task) {
    return waitView(task, [](const lobbyView& v) { return !v.Busy; });
  }

  // Machine i accepts the one invitation its client holds.
  void accept(int client) const {
    const leagueClient c = machine(client);
    jsonValue pending;
    ASSERT_TRUE(c.get("/lol-lobby/v2/received-invitations", pending));
    ASSERT_TRUE(pending.is_array());
    ASSERT_EQ(pending.size(), 1u) << "client " << client << ": " << pending.dump();
    auto reply = c.postJson("/lol-lobby/v2/received-invitations/" + pending[0]["invitationId"].get<std::string>() +
                                "/accept",
                            "");
    ASSERT_TRUE(reply) << reply.error().text();
    EXPECT_EQ(reply->Status, 204);
  }

  std::optional<lobbySim> sim_;
  std::string root_;
  std::string epoch_;
  std::size_t logStart_ = 0;
};

std::vector<std::pair<std::string, lobbyMark>> marksOf(const lobbyPlan& plan) {
  std::vector<std::pair<std::string, lobbyMark>> out;
  for (const auto& team : plan.Teams) {
    for (const auto& p : team.Players) out.emplace_back(p.Name, p.Mark);
  }
  return out;
}

TEST_F(LobbyTaskTest, CreateInviteJoinAndChangeSideOnTenMachines) {
  countingPoster poster;
  lobbyTask ana(discovery(0), poster);
  ana.setChampionship(championship(), {"Ana", "Ana#EUW"});
  ana.watch(true);
  ASSERT_TRUE(waitView(ana, [](const lobbyView& v) { return v.Read; }));
  EXPECT_TRUE(ana.lobbySnapshot().ClientFound);
  EXPECT_EQ(ana.lobbySnapshot().Plan.Summary, kNoLobbySummary);

  ASSERT_TRUE(ana.create());
  EXPECT_FALSE(ana.create());  // a second press while the first runs is nothing
  EXPECT_FALSE(ana.joinTeam(1));
  ASSERT_TRUE(idle(ana));
  lobbyView v = ana.lobbySnapshot();
  ASSERT_TRUE(v.Created);
  EXPECT_EQ(v.Created->Name, lobbyNameFor(championship().Name));
  EXPECT_LE(v.Created->Name.size(), kLobbyNameLimit);
  EXPECT_EQ(v.Created->Password.size(), kLobbyPasswordLength);
  EXPECT_EQ(v.Notice, "Lobby creat. 7 invitații trimise.");
  EXPECT_EQ(v.Failure, "Nu am găsit jucătorul Jean#XX.");
  ASSERT_TRUE(v.Lobby);
  EXPECT_EQ(v.Lobby->GameConfig.LobbyName, v.Created->Name);
  EXPECT_EQ(v.Plan.Summary, "1/10 în lobby · 7 invitați · 2 lipsă");
  EXPECT_EQ(v.Plan.InviteCandidates, std::vector<std::string>{"Jean#XX"});
  EXPECT_EQ(v.Plan.InviteByHand, std::vector<std::string>{"Ioana"});
  EXPECT_GT(poster.posts, 0);

  // The machines answer from their clients: joiners fill team 100 first,
  // so Flavia (red) lands on blue and Emil (blue), last, on red.
  for (int client : {1, 2, 3, 5, 6, 7, 4}) {
    SCOPED_TRACE(client);
    accept(client);
  }
  for (int client : {8, 9}) {  // Ioana and Jean were not invited
    jsonValue pending;
    ASSERT_TRUE(machine(client).get("/lol-lobby/v2/received-invitations", pending));
    EXPECT_TRUE(pending.empty()) << pending.dump();
  }
  // The watch reads it.
  ASSERT_TRUE(waitView(ana, [](const lobbyView& v) {
    return v.Plan.Summary == "6/10 în lobby · 2 în echipa greșită · 2 lipsă";
  })) << ana.lobbySnapshot().Plan.Summary;
  EXPECT_FALSE(ana.lobbySnapshot().Plan.UserWrongSide);

  // Flavia's program (a current client) and Emil's (an old one, names
  // without tags) each see their user on the wrong side and move them.
  struct mover {
    int Client;
    lobbyIdentity Me;
    int Side;
  };
  for (const mover& m : {mover{5, {"Flavia#EUW", "Flavia#EUW"}, 2}, mover{4, {"Emil#EUW", "Emil"}, 1}}) {
    SCOPED_TRACE(m.Client);
    countingPoster own;
    lobbyTask task(discovery(m.Client), own);
    task.setChampionship(championship(), m.Me);
    task.watch(true);
    ASSERT_TRUE(waitView(task, [](const lobbyView& v) { return v.Read; }));
    EXPECT_TRUE(task.lobbySnapshot().Plan.UserWrongSide);
    EXPECT_EQ(task.lobbySnapshot().Plan.UserSide, m.Side);
    ASSERT_TRUE(task.joinTeam(m.Side));
    ASSERT_TRUE(idle(task));
    EXPECT_EQ(task.lobbySnapshot().Failure, "");
    EXPECT_FALSE(task.lobbySnapshot().Plan.UserWrongSide);
  }

  ASSERT_TRUE(waitView(ana, [](const lobbyView& v) { return v.Plan.Summary == "8/10 în lobby · 2 lipsă"; }))
      << ana.lobbySnapshot().Plan.Summary;
  using enum lobbyMark;
  EXPECT_EQ(marksOf(ana.lobbySnapshot().Plan),
            (std::vector<std::pair<std::string, lobbyMark>>{
                {"Ana", present}, {"Bogdan#EUNE", present}, {"Cezar#EUW", present}, {"Dana#RO", present},
                {"Emil#EUW", present}, {"Flavia#EUW", present}, {"Gelu#EUW", present}, {"Horia#EUW", present},
                {"Ioana", notInvited}, {"Jean#XX", notInvited}}));

  // A press while the lobby exists creates nothing: it looks up only who is
  // still missing.
  const auto created = ana.lobbySnapshot().Created;
  ASSERT_TRUE(ana.create());
  ASSERT_TRUE(idle(ana));
  v = ana.lobbySnapshot();
  EXPECT_EQ(v.Notice, "Lobby-ul există deja.");
  EXPECT_EQ(v.Failure, "Nu am găsit jucătorul Jean#XX.");
  EXPECT_EQ(v.Created, created);

  // What the three programs sent: only what they may.
  int creates = 0, invitations = 0, lookups = 0, answered = 0;
  std::vector<std::string> moves;
  for (const auto& r : requests()) {
    const std::string line = r.Client + " " + r.Method + " " + r.Target;
    EXPECT_EQ(r.Target.find("start-champ-select"), std::string::npos) << line;
    EXPECT_EQ(r.Target.find("switch-teams"), std::string::npos) << line;
    if (r.Client != "0" && r.Client != "4" && r.Client != "5") continue;  // the machines' own clicks
    if (r.Method == "GET" && r.Target == "/lol-lobby/v2/lobby") continue;
    if (r.Client == "0" && r.Method == "POST" && r.Target == "/lol-lobby/v2/lobby") {
      ++creates;
    } else if (r.Client == "0" && r.Method == "POST" && r.Target == "/lol-lobby/v2/lobby/invitations") {
      ++invitations;
    } else if (r.Client == "0" && r.Method == "GET" && r.Target.starts_with("/lol-summoner/v1/summoners?name=")) {
      ++lookups;
    } else if (r.Method == "POST" && r.Target.starts_with("/lol-lobby/v2/lobby/team/")) {
      moves.push_back(line);
    } else if (r.Target.starts_with("/lol-lobby/v2/received-invitations")) {
      ++answered;  // this test accepting on machines 4 and 5, before their programs ran
    } else {
      ADD_FAILURE() << "not allowed: " << line;
    }
  }
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(invitations, 1);
  EXPECT_EQ(lookups, 8 + 1);
  EXPECT_EQ(answered, 2 * 2);
  EXPECT_EQ(moves, (std::vector<std::string>{"5 POST /lol-lobby/v2/lobby/team/TEAM2",
                                             "4 POST /lol-lobby/v2/lobby/team/TEAM1"}));
}

TEST_F(LobbyTaskTest, WatchAloneSendsOnlyLobbyReads) {
  countingPoster poster;
  {
    // Never watched and never pressed: not one request.
    lobbyTask idleTask(discovery(0), poster);
    idleTask.setChampionship(championship(), {"Ana", "Ana#EUW"});
  }
  EXPECT_TRUE(requests().empty());

  lobbyTask task(discovery(0), poster);
  task.setChampionship(championship(), {"Ana", "Ana#EUW"});
  task.watch(true);
  // The first read at once, then the periodic ones.
  ASSERT_TRUE(test::waitFor([&] { return requests().size() >= 3; }, 60s));
  task.watch(false);
  task.stop();
  const auto sent = requests();
  ASSERT_GE(sent.size(), 3u);
  for (const auto& r : sent) {
    EXPECT_EQ(r.Client + " " + r.Method + " " + r.Target, "0 GET /lol-lobby/v2/lobby");
  }
  EXPECT_TRUE(task.lobbySnapshot().ClientFound);
  EXPECT_EQ(task.lobbySnapshot().Plan.Summary, kNoLobbySummary);
}

TEST_F(LobbyTaskTest, RefusedCreateIsReportedOnceWithTheClientsMessage) {
  ASSERT_TRUE(seed(R"("lobby_refuse": {"status": 403, "message": "Nu poți crea un lobby acum"})"));
  countingPoster poster;
  lobbyTask task(discovery(0), poster);
  task.setChampionship(championship(), {"Ana", "Ana#EUW"});
  ASSERT_TRUE(task.create());
  ASSERT_TRUE(idle(task));
  const lobbyView v = task.lobbySnapshot();
  EXPECT_EQ(v.Failure, "Clientul League nu a creat lobby-ul: Nu poți crea un lobby acum");
  EXPECT_EQ(v.Notice, "");
  EXPECT_FALSE(v.Created);
  EXPECT_EQ(v.Plan.Summary, kNoLobbySummary);
  task.stop();
  std::vector<std::string> sent;
  for (const auto& r : requests()) sent.push_back(r.Client + " " + r.Method + " " + r.Target);
  // Read, the one refused create, and the read that shows the outcome: no
  // second try, no look-ups or invitations for a lobby that is not there.
  EXPECT_EQ(sent, (std::vector<std::string>{"0 GET /lol-lobby/v2/lobby", "0 POST /lol-lobby/v2/lobby",
                                            "0 GET /lol-lobby/v2/lobby"}));
}

TEST_F(LobbyTaskTest, CommandsWithoutClientOrOutsideTheChampionshipSendNothing) {
  struct commandCase {
    const char* what;
    leagueDiscovery discover;
    lobbyIdentity me;
    std::string failure;
  };
  const commandCase cases[] = {
      {"no client", [] { return noLeagueDiscovery(); }, {"Ana", "Ana#EUW"}, error(errLobbyNoClient).text()},
      {"not a player", discovery(0), {"Zed", "Zed#EUW"}, kLobbyNotPlayerText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    countingPoster poster;
    lobbyTask task(c.discover, poster);
    task.setChampionship(championship(), c.me);
    ASSERT_TRUE(task.create());
    ASSERT_TRUE(idle(task));
    EXPECT_EQ(task.lobbySnapshot().Failure, c.failure);
    EXPECT_FALSE(task.lobbySnapshot().Created);
  }
  for (const auto& r : requests()) EXPECT_EQ(r.Method + " " + r.Target, "GET /lol-lobby/v2/lobby");
}

TEST_F(LobbyTaskTest, SilentClientBlocksNeitherTheCallerNorTheStop) {
  // The client holds every lobby request for ten minutes, and the task's
  // requests wait as long: only the stop can end the one in flight before
  // ctest gives up on the test.
  ASSERT_TRUE(seed(R"("lobby_delay": 600)"));
  countingPoster poster;
  lobbyTask task(discovery(0, std::chrono::minutes(10)), poster);
  task.setChampionship(championship(), {"Ana", "Ana#EUW"});
  task.watch(true);
  ASSERT_TRUE(test::waitFor([&] { return !requests().empty(); }, 60s));

  // The read is in flight; every call of the UI thread returns at once.
  EXPECT_TRUE(task.create());
  EXPECT_FALSE(task.joinTeam(2));
  task.watch(false);
  task.setChampionship(championship(), {"Ana", "Ana#EUW"});
  const lobbyView v = task.lobbySnapshot();
  EXPECT_TRUE(v.Busy);
  EXPECT_FALSE(v.Read);

  task.stop();
  EXPECT_FALSE(task.create());  // a stopped task takes nothing more
  std::vector<std::string> sent;
  for (const auto& r : requests()) sent.push_back(r.Client + " " + r.Method + " " + r.Target);
  EXPECT_EQ(sent, std::vector<std::string>{"0 GET /lol-lobby/v2/lobby"});
  EXPECT_EQ(poster.posts, 0);
}

}  // namespace
}  // namespace qv
