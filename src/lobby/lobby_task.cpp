#include "lobby/lobby_task.h"

#include <utility>

#include "base/guard.h"
#include "base/log.h"
#include "base/text.h"
#include "base/window_messages.h"

namespace qv {

namespace {

// What one read of the lobby found.
struct lobbyRead {
  bool ClientFound = false;
  std::string Problem;
  std::optional<lobbyReply> Lobby;
};

lobbyRead readWith(const leagueClient& client) {
  lobbyRead out;
  auto lobby = readLobby(client);
  if (lobby) {
    out.ClientFound = true;
    out.Lobby = std::move(*lobby);
  } else {
    // An answer that is not a lobby still came from the client.
    out.ClientFound = lobby.error().is(errLobbyAnswer);
    out.Problem = lobby.error().text();
  }
  return out;
}

std::string joinedNames(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += escapeLogText(names[i], kClientMessageCap);
  }
  return out;
}

}  // namespace

// What a command ends with, applied to the view in one step.
struct lobbyOutcome {
  std::string Failure;
  std::string Notice;
  std::optional<lobbyCredentials> Created;
  knownSummoners Found;
  std::optional<leagueClient> Client;  // for the read that follows
};

lobbyTask::lobbyTask(leagueDiscovery discover, uiPoster& poster) : discover_(std::move(discover)), poster_(poster) {}

lobbyTask::~lobbyTask() { stop(); }

void lobbyTask::stop() {
  stopped_ = true;
  task_.request_stop();
  if (task_.joinable()) task_.join();
}

void lobbyTask::startTask() {
  // The thread starts with the first need for it: a program whose user never
  // opens the championship view keeps one thread fewer.
  if (task_.joinable() || stopped_) return;
  task_ = std::jthread([this](std::stop_token stop) { guarded("Lobby task", [&] { run(std::move(stop)); }); });
}

void lobbyTask::setChampionship(std::optional<overlaySeries> series, lobbyIdentity me) {
  std::lock_guard lock(lobbyMutex_);
  series_ = std::move(series).value_or(overlaySeries{});
  me_ = std::move(me);
  if (replanLocked()) changes_.fetch_add(1, std::memory_order_release);
}

void lobbyTask::watch(bool on) {
  if (stopped_) return;
  {
    std::lock_guard lock(lobbyMutex_);
    if (view_.Watching == on) return;
    view_.Watching = on;
    changes_.fetch_add(1, std::memory_order_release);
  }
  if (!on) return;
  startTask();
  (void)wake_.trySend(true);
}

bool lobbyTask::create() { return queue(lobbyCommand::create); }

bool lobbyTask::joinTeam(int team) {
  if (team != 1 && team != 2) return false;
  return queue(team == 1 ? lobbyCommand::joinBlue : lobbyCommand::joinRed);
}

bool lobbyTask::queue(lobbyCommand command) {
  if (stopped_) return false;
  {
    std::lock_guard lock(lobbyMutex_);
    if (view_.Busy) return false;
    view_.Busy = true;
    view_.Failure.clear();
    view_.Notice.clear();
    changes_.fetch_add(1, std::memory_order_release);
  }
  startTask();
  // Busy is set only here and cleared once the task has taken the command
  // and carried it out, so the queue (room for one) is empty now.
  if (!commands_.trySend(command)) {
    std::lock_guard lock(lobbyMutex_);
    view_.Busy = false;
    changes_.fetch_add(1, std::memory_order_release);
    return false;
  }
  return true;
}

lobbyView lobbyTask::lobbySnapshot() const {
  std::lock_guard lock(lobbyMutex_);
  return view_;
}

bool lobbyTask::replanLocked() {
  lobbyPlan plan = planLobby(series_, me_, view_.Lobby, known_);
  if (plan == view_.Plan) return false;
  view_.Plan = std::move(plan);
  return true;
}

void lobbyTask::publish(bool changed) {
  if (changed) poster_.post(msgLobbyChanged);
}

std::optional<leagueClient> lobbyTask::client(std::stop_token stop, std::string& problem) {
  auto found = discover_ ? discover_() : noLeagueDiscovery();
  if (!found) {
    problem = found.error().is(errLeagueCertificate) ? found.error().text() : error(errLobbyNoClient).text();
    return std::nullopt;
  }
  found->ctx = std::move(stop);
  return std::move(*found);
}

void lobbyTask::run(std::stop_token stop) {
  ticker reads(kLobbyReadPeriod);
  while (!stop.stop_requested()) {
    bool watching = false;
    {
      std::lock_guard lock(lobbyMutex_);
      watching = view_.Watching;
    }
    // Unwatched, the ticks would wake the task for nothing: it waits for a
    // command or the watch alone.
    auto which = watching ? waitAny(stop, commands_, wake_, reads) : waitAny(stop, commands_, wake_);
    if (!which) break;
    if (*which == 0) {
      if (auto command = commands_.tryReceive()) carryOut(stop, *command);
      continue;
    }
    if (*which == 1) {
      (void)wake_.tryReceive();
      // The read below is the one that fell due.
      (void)reads.tryTake();
    } else {
      (void)reads.tryTake();
    }
    read(stop);
  }
  reads.stop();
}

void lobbyTask::read(std::stop_token stop) {
  {
    std::lock_guard lock(lobbyMutex_);
    if (!view_.Watching) return;
  }
  lobbyRead found;
  if (auto c = client(stop, found.Problem)) found = readWith(*c);
  // An aborted read says nothing about the client.
  if (stop.stop_requested()) return;
  bool changed = false;
  {
    std::lock_guard lock(lobbyMutex_);
    const lobbyView before = view_;
    view_.Read = true;
    view_.ClientFound = found.ClientFound;
    view_.ReadProblem = std::move(found.Problem);
    view_.Lobby = std::move(found.Lobby);
    replanLocked();
    changed = !(before == view_);
    if (changed) changes_.fetch_add(1, std::memory_order_release);
  }
  publish(changed);
}

void lobbyTask::carryOut(std::stop_token stop, lobbyCommand command) {
  lobbyOutcome outcome;
  const bool finished = guarded("Lobby command", [&] {
    if (command == lobbyCommand::create) {
      outcome = createAndInvite(stop);
    } else {
      outcome = moveUser(stop, command == lobbyCommand::joinBlue ? 1 : 2);
    }
  });
  if (!finished) outcome.Failure = kLobbyFailedText;
  if (stop.stop_requested()) return;
  if (!outcome.Failure.empty()) {
    startupLog().logf("Lobby %s failed: %s", command == lobbyCommand::create ? "create" : "team change",
                      outcome.Failure.c_str());
  }

  // The lobby as the command left it, read whether or not the view is
  // watched: the user pressed for this.
  lobbyRead found;
  if (outcome.Client) {
    found = readWith(*outcome.Client);
  } else if (auto c = client(stop, found.Problem)) {
    found = readWith(*c);
  }
  if (stop.stop_requested()) return;

  {
    std::lock_guard lock(lobbyMutex_);
    view_.Busy = false;
    view_.Failure = std::move(outcome.Failure);
    view_.Notice = std::move(outcome.Notice);
    if (outcome.Created) view_.Created = std::move(outcome.Created);
    for (auto& [name, id] : outcome.Found) known_[name] = id;
    view_.Read = true;
    view_.ClientFound = found.ClientFound;
    view_.ReadProblem = std::move(found.Problem);
    view_.Lobby = std::move(found.Lobby);
    replanLocked();
    changes_.fetch_add(1, std::memory_order_release);
  }
  publish(true);
}

lobbyOutcome lobbyTask::createAndInvite(std::stop_token stop) {
  lobbyOutcome out;
  overlaySeries series;
  lobbyIdentity me;
  knownSummoners known;
  {
    std::lock_guard lock(lobbyMutex_);
    series = series_;
    me = me_;
    known = known_;
  }
  const lobbyPlan drawn = planLobby(series, me, std::nullopt, known);
  if (!drawn.Drawn) {
    out.Failure = kLobbyNotDrawnText;
    return out;
  }
  if (drawn.UserSide == 0) {
    out.Failure = kLobbyNotPlayerText;
    return out;
  }
  out.Client = client(stop, out.Failure);
  if (!out.Client) return out;
  const leagueClient& c = *out.Client;

  // One lobby only: a press while the client is in a lobby creates nothing.
  auto existing = readLobby(c);
  if (!existing) {
    out.Failure = existing.error().text();
    return out;
  }
  if (!*existing) {
    auto password = newLobbyPassword();
    if (!password) {
      out.Failure = kLobbyFailedText;
      return out;
    }
    const std::string name = lobbyNameFor(series.Name);
    if (auto made = createLobby(c, name, *password); !made) {
      out.Failure = made.error().text();
      return out;
    }
    out.Created = lobbyCredentials{name, *password};
    out.Notice = "Lobby creat.";
  } else {
    out.Notice = "Lobby-ul există deja.";
  }

  // Invited: the drawn players with a Riot ID who are neither in the lobby
  // nor invited (a new lobby holds nobody yet).
  const lobbyPlan plan = planLobby(series, me, *existing, known);
  std::vector<std::int64_t> ids;
  std::vector<std::string> missing;
  std::string lookupFailure;
  for (const std::string& name : plan.InviteCandidates) {
    if (stop.stop_requested()) return out;
    auto found = lookupSummoner(c, name);
    if (found) {
      ids.push_back(found->SummonerID);
      out.Found[name] = found->SummonerID;
    } else if (found.error().is(errLobbyPlayerMissing)) {
      missing.push_back(name);
    } else {
      // The client stopped answering or refuses look-ups: the rest would
      // fail the same way.
      lookupFailure = found.error().text();
      break;
    }
  }
  if (!ids.empty()) {
    if (auto sent = invite(c, ids); !sent) {
      lookupFailure = sent.error().text();
    } else {
      out.Notice += ids.size() == 1 ? std::string(" 1 invitație trimisă.")
                                    : stringPrintf(" %d invitații trimise.", static_cast<int>(ids.size()));
    }
  }
  std::vector<std::string> lines;
  if (missing.size() == 1) lines.push_back("Nu am găsit jucătorul " + joinedNames(missing) + ".");
  if (missing.size() > 1) lines.push_back("Nu am găsit jucătorii " + joinedNames(missing) + ".");
  if (!lookupFailure.empty()) lines.push_back(lookupFailure);
  for (const auto& line : lines) {
    if (!out.Failure.empty()) out.Failure += ' ';
    out.Failure += line;
  }
  return out;
}

lobbyOutcome lobbyTask::moveUser(std::stop_token stop, int team) {
  lobbyOutcome out;
  out.Client = client(stop, out.Failure);
  if (!out.Client) return out;
  if (auto moved = qv::joinTeam(*out.Client, team); !moved) out.Failure = moved.error().text();
  return out;
}

}  // namespace qv
