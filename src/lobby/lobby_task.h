// The lobby helper's task: reads the League client's lobby while the
// championship view is watched, and carries out the user's commands (create
// the lobby and invite the drawn players, move the user to a side), one
// request after another on a thread of its own. What it learns is published
// as one value (lobbyView) under a lock, and the window is woken with
// msgLobbyChanged.
//
// Nothing here blocks the UI thread: the calls below only copy under the
// lock or queue a command. A slow or dead client (10 s a request) delays the
// task alone, and stopping aborts the request in flight. A command is tried
// once: its failure is one line in the view, never a loop of retries.
//
// The requests the task ever makes: GET /lol-lobby/v2/lobby (while watched,
// every 3 s, and after each command); on "create" POST /lol-lobby/v2/lobby
// (only when the client is in no lobby at that moment), GET
// /lol-summoner/v1/summoners for each drawn player with a Riot ID who is
// neither in the lobby nor invited, and one POST
// /lol-lobby/v2/lobby/invitations; on "join team" one POST
// /lol-lobby/v2/lobby/team/TEAM1|TEAM2. Never champion select.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/concurrency.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_plan.h"
#include "overlay/overlay_data.h"
#include "site/ui_poster.h"
#include "sync/league_client.h"

namespace qv {

// While watched, the lobby is read this often.
inline constexpr std::chrono::seconds kLobbyReadPeriod{3};

inline constexpr const char* kLobbyNotDrawnText = "Campionatul nu are încă echipele trase.";
inline constexpr const char* kLobbyNotPlayerText = "Nu ești în echipele campionatului.";
inline constexpr const char* kLobbyFailedText = "Cererea pentru lobby s-a întrerupt.";

// The lobby this program created: what the user passes on to the others.
struct lobbyCredentials {
  std::string Name;
  std::string Password;

  bool operator==(const lobbyCredentials&) const = default;
};

// What the faces read, copied whole.
struct lobbyView {
  bool Watching = false;
  bool Read = false;         // a read has ended (while watched, or after a command)
  bool ClientFound = false;  // the last read reached a client
  std::string ReadProblem;   // why the last read failed (no client, a refused certificate, ...)
  std::optional<lobbyReply> Lobby;  // nothing: in no lobby, or not read
  lobbyPlan Plan;
  bool Busy = false;        // a command is queued or running
  std::string Failure;      // the last command's failure line, empty when it went through
  std::string Notice;       // the last command's outcome ("Lobby creat. 7 invitații trimise.")
  std::optional<lobbyCredentials> Created;

  bool operator==(const lobbyView&) const = default;
};

enum class lobbyCommand { create, joinBlue, joinRed };
struct lobbyOutcome;

class lobbyTask {
 public:
  // Starts the task. discover finds the running client (discoverLeague in
  // the program; tests point it at simulators).
  lobbyTask(leagueDiscovery discover, uiPoster& poster);
  // Stops the task, aborting a request in flight.
  ~lobbyTask();
  lobbyTask(const lobbyTask&) = delete;
  lobbyTask& operator=(const lobbyTask&) = delete;

  // UI thread. The championship and the user; the plan follows at once
  // (against the lobby last read).
  void setChampionship(std::optional<overlaySeries> series, lobbyIdentity me);
  // UI thread. On while the championship view is visible and the
  // championship includes the user: the lobby is read at once, then every
  // kLobbyReadPeriod. Off: no request is made without a command.
  void watch(bool on);
  // UI thread. Queues a command; false (nothing queued) while one is
  // queued or running.
  bool create();
  bool joinTeam(int team);  // 1 blue, 2 red

  lobbyView lobbySnapshot() const;
  // Grows with every change of lobbySnapshot().
  std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

  // Ends the task now (also done by the destructor); a request in flight is
  // aborted. Calls made afterwards change nothing.
  void stop();

 private:
  void startTask();
  void run(std::stop_token stop);
  void read(std::stop_token stop);
  void carryOut(std::stop_token stop, lobbyCommand command);
  lobbyOutcome createAndInvite(std::stop_token stop);
  lobbyOutcome moveUser(std::stop_token stop, int team);
  // The running client with its requests bound to stop, or nothing and the
  // line that says why.
  std::optional<leagueClient> client(std::stop_token stop, std::string& problem);
  // The plan again from what the view holds; lobbyMutex_ held. True when it changed.
  bool replanLocked();
  void publish(bool changed);
  bool queue(lobbyCommand command);

  leagueDiscovery discover_;
  uiPoster& poster_;

  mutable std::mutex lobbyMutex_;
  lobbyView view_;
  overlaySeries series_;
  lobbyIdentity me_;
  knownSummoners known_;
  std::atomic<std::uint64_t> changes_{0};
  std::atomic<bool> stopped_{false};

  boundedQueue<lobbyCommand> commands_{1};
  boundedQueue<bool> wake_{1};
  std::jthread task_;
};

}  // namespace qv
