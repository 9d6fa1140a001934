// The sync worker end to end: commands, passes, pairing, restarts and
// shutdown, against the site simulator.
#include <gtest/gtest.h>

#include "base/files.h"
#include "sync/engine.h"
#include "sync/protect.h"
#include "sync/worker.h"
#include "sync_fixture.h"

namespace qv {
namespace {

using test::workerRun;

class WorkerTest : public test::SiteTest {
 protected:
  workerSettings settings() const {
    workerSettings s;
    s.statePath = statePath;
    s.endpoint = site().url();
    return s;
  }
  // Pairs a new worker with a fresh code and waits for the pass after it.
  void pairWith(workerRun& w, const std::string& code) {
    enqueue(w.shared, "pair:" + code);
    ASSERT_TRUE(test::waitFor([&] { return w.poster.count(msgPaired) == 1; }, std::chrono::seconds(30)))
        << w.status();
  }
};

TEST_F(WorkerTest, PairsAndFindsTheAccountAgainAfterARestart) {
  const std::string token = test::tokenFor("restart");
  seedAccount("RESTART-1", token, "Ana", "AnaLoL");
  {
    workerRun w(settings());
    ASSERT_TRUE(w.waitStatus(kNotPairedText));
    EXPECT_EQ(w.shared.ui.currentDashboard(), dashboard{});

    pairWith(w, "RESTART-1");
    // The pass after pairing fetched the configuration and looked for League.
    ASSERT_TRUE(w.waitStatus(kWaitingForLeagueText));
    EXPECT_EQ(w.shared.ui.currentDashboard(), (dashboard{"AnaLoL", "Ana", "Ana.discord", true}));
  }
  EXPECT_EQ(readFile(statePath).value().find(token), std::string::npos);
  const int configsBefore = site().count("/api/sync/config");

  workerRun again(settings());
  ASSERT_TRUE(again.waitStatus(kWaitingForLeagueText));
  EXPECT_EQ(again.shared.ui.currentDashboard(), (dashboard{"AnaLoL", "Ana", "Ana.discord", true}));
  ASSERT_EQ(site().count("/api/sync/config"), configsBefore + 1);
  EXPECT_EQ(site().last("/api/sync/config")->header("Authorization"), "Bearer " + token);
  EXPECT_EQ(again.poster.count(msgPaired), 0);
}

TEST_F(WorkerTest, CommandQueueHoldsFourAndWaitsForThePass) {
  seedAccount("QUEUE-1", test::tokenFor("queue"), "Ana");
  test::discoveryGate gate;
  auto s = settings();
  s.discover = gate.discovery();
  workerRun w(s);
  ASSERT_TRUE(w.waitStatus(kNotPairedText));

  enqueue(w.shared, "pair:QUEUE-1");
  // The pass after pairing is now held inside League discovery.
  ASSERT_TRUE(test::waitFor([&] { return gate.calls() == 1; }, std::chrono::seconds(30))) << w.status();

  for (int i = 0; i < 4; ++i) {
    w.shared.ui.setStatus("-");
    enqueue(w.shared, i == 0 ? "sync" : "anything");
    EXPECT_EQ(w.status(), "Verific…");
  }
  enqueue(w.shared, "sync");
  EXPECT_EQ(w.status(), "O operație este deja în așteptare.");
  EXPECT_EQ(w.shared.commandQueue.size(), 4u);  // none taken while the pass runs
  EXPECT_EQ(gate.calls(), 1);

  gate.release();
  // Each of the four waiting commands runs its own pass.
  ASSERT_TRUE(test::waitFor([&] { return gate.calls() == 5; }, std::chrono::seconds(30)));
  ASSERT_TRUE(w.waitStatus(kWaitingForLeagueText));
  EXPECT_EQ(w.shared.commandQueue.size(), 0u);
}

TEST_F(WorkerTest, ExpiredTokenDisconnectsButKeepsTheStoredOne) {
  const std::string token = test::tokenFor("expired");
  seedAccount("EXP-1", token, "Ana");
  workerRun w(settings());
  ASSERT_TRUE(w.waitStatus(kNotPairedText));
  pairWith(w, "EXP-1");
  ASSERT_TRUE(w.waitStatus(kWaitingForLeagueText));
  const std::string stored = readFile(statePath).value();

  // The site now refuses the token; the next start's first pass meets it.
  w.stop();
  ASSERT_TRUE(site().rules(R"([{"path":"/api/sync/config","status":401}])"));
  workerRun next(settings());
  ASSERT_TRUE(next.waitStatus("Conectarea a expirat. Generează un cod nou cu /sync în Discord."));
  EXPECT_EQ(next.shared.ui.currentDashboard(), (dashboard{"Ana", "Ana", "Ana.discord", false}));
  EXPECT_EQ(readFile(statePath).value(), stored);
  EXPECT_EQ(loadState(statePath).Token, token);

  // Later passes ask for a new code and no longer call the site.
  const int requests = static_cast<int>(site().Base.requests().size());
  enqueue(next.shared, "sync");
  ASSERT_TRUE(next.waitStatus(kNotPairedText));
  EXPECT_EQ(static_cast<int>(site().Base.requests().size()), requests);
}

TEST_F(WorkerTest, ClosingCancelsARequestInFlight) {
  seedAccount("SLOW-1", test::tokenFor("slow"), "Ana");
  workerRun w(settings());
  ASSERT_TRUE(w.waitStatus(kNotPairedText));
  ASSERT_TRUE(site().rules(R"([{"path":"/api/sync/config","delay":120}])"));
  const int before = site().count("/api/sync/config");
  enqueue(w.shared, "pair:SLOW-1");
  ASSERT_TRUE(test::waitFor([&] { return site().count("/api/sync/config") > before; }, std::chrono::seconds(30)));

  w.quit.close();
  EXPECT_TRUE(w.shared.workerDone.waitFor(std::chrono::seconds(30)));
  w.stop();
  EXPECT_EQ(w.status(), "Conexiune indisponibilă; reîncerc automat.");
}

TEST_F(WorkerTest, DamagedStateFileStopsTheWorkerAndStaysUntouched) {
  const std::string damaged = R"({"version":2,"owner":"Ana","pending":{"1":0)";
  ASSERT_TRUE(createPrivateDirs(parentPath(statePath)));
  ASSERT_TRUE(writeFileAtomic(statePath, damaged));

  workerRun w(settings());
  // Ends by itself, without quitSignal.
  ASSERT_TRUE(w.shared.workerDone.waitFor(std::chrono::seconds(30)));
  EXPECT_EQ(w.status(), "Fișierul local este deteriorat. Datele existente au fost păstrate.");
  for (int i = 0; i < 4; ++i) enqueue(w.shared, "pair:ANY");
  EXPECT_EQ(w.status(), "Verific…");
  enqueue(w.shared, "sync");
  EXPECT_EQ(w.status(), "O operație este deja în așteptare.");
  w.stop();
  EXPECT_EQ(readFile(statePath).value(), damaged);
}

// A token the user can no longer unprotect: the rest of the state shows, the
// worker runs without a token and waits for a command before its first pass.
TEST_F(WorkerTest, UnreadableTokenRunsDisconnected) {
  state s;
  s.Owner = "Ana";
  s.ProtectedToken = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
  ASSERT_TRUE(saveState(statePath, s));

  workerRun w(settings());
  ASSERT_TRUE(test::waitFor([&] { return w.shared.ui.currentDashboard().PlayerKey == "Ana"; }));
  EXPECT_EQ(w.status(), "Windows nu a putut accesa cheia protejată. Reconectează aplicația cu /sync.");
  EXPECT_FALSE(w.shared.ui.currentDashboard().Connected);
  enqueue(w.shared, "sync");
  ASSERT_TRUE(w.waitStatus(kNotPairedText));
}

}  // namespace
}  // namespace qv
