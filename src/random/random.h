// "Random": ask the site to draw teams from the community's voice room and
// open a championship for them. One press is one request. The request id is
// written to random-request.json before anything is sent and stays there
// until the site's answer closes it, so a lost answer is asked again with the
// same id and the site can recognise it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "base/concurrency.h"
#include "base/error.h"
#include "base/http.h"
#include "base/json.h"
#include "base/window_messages.h"
#include "site/ui_poster.h"

namespace qv {

inline constexpr const char* kRandomFileName = "random-request.json";
inline constexpr const char* kRandomWorkingText = "Generez echipele din camera vocală configurată…";
inline constexpr const char* kRandomDamagedText = "Cererea Random salvată este deteriorată; nu am trimis alta.";
inline constexpr const char* kRandomIncompleteText = "Răspuns Random incomplet.";
inline constexpr const char* kRandomNotClosedText =
    "Rezultatul este salvat pe server, dar cererea locală nu poate fi închisă.";
inline constexpr const char* kRandomReconnectLine = "Reconectează contul din Profil cu /sync în Discord.";
inline constexpr const char* kRandomUnconfirmedLine =
    "Nu am primit confirmarea. Reapasă Random pentru a verifica aceeași cerere.";

// The request ended on an unexpected failure (logged); shown like any other
// unconfirmed request.
QV_FIXED_ERROR(errRandomFailed, "Cererea Random s-a întrerupt.");

// The open request on disk.
struct pendingRandom {
  std::string ID;       // 32 lower-case hex digits
  std::string Account;  // SHA-256 of the token, 64 lower-case hex digits
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("id", &pendingRandom::ID), jsonField("account", &pendingRandom::Account)};
  }
};

struct randomReply {
  std::optional<bool> OK;
  bool Posted = false;
  bool Retry = false;
  std::string ChampionshipID;
  std::string Error;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("ok", &randomReply::OK), jsonField("posted", &randomReply::Posted),
                      jsonField("retry", &randomReply::Retry),
                      jsonField("championship_id", &randomReply::ChampionshipID),
                      jsonField("error", &randomReply::Error)};
  }
};

struct randomOutcome {
  randomReply Reply;
  std::optional<error> Err;  // nothing when the request was answered and judged
};

// One request, blocking. path is the data folder's random-request.json.
randomOutcome sendRandom(std::stop_token ctx, httpClient& client, const std::string& origin,
                         const std::string& token, const std::string& path);

// The line shown under the Campionat tab for an outcome.
std::string randomResultLine(const randomOutcome& outcome);

struct randomSettings {
  std::string dataFolder;  // where random-request.json is kept
  std::string siteOrigin;
};

// The Random state the surfaces read, and the one task that may run at a time.
class randomTeams {
 public:
  randomTeams(randomSettings settings, uiPoster& poster, signal& quitSignal)
      : settings_(std::move(settings)), poster_(poster), quitSignal_(quitSignal) {}
  ~randomTeams();
  randomTeams(const randomTeams&) = delete;
  randomTeams& operator=(const randomTeams&) = delete;

  // UI thread, once the user is known to be paired: starts the task with
  // the account's site token unless one is running. False when it was
  // already busy (nothing happens).
  bool start(std::string token);

  // (randomBusy, randomMessage), read together.
  std::pair<bool, std::string> randomSnapshot() const;
  // Empties the result line, but never while a request is in flight.
  void dismiss();
  // Grows with every change of the pair above.
  std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

  // Waits for the running task, if any (tests, shutdown).
  void join();

  // The request itself, run on the task: by default sendRandom to the site
  // with the data folder's random-request.json. Tests that have no site put
  // a scripted one in its place; everything around it stays the program's.
  using requestFn = std::function<randomOutcome(std::stop_token ctx, const std::string& token)>;
  void setRequest(requestFn request) { request_ = std::move(request); }

 private:
  void run(std::stop_token stop, const std::string& token);

  randomSettings settings_;
  requestFn request_;
  uiPoster& poster_;
  signal& quitSignal_;
  mutable std::mutex randomMutex_;
  bool randomBusy_ = false;
  std::string randomMessage_;
  std::atomic<std::uint64_t> changes_{0};
  std::jthread task_;
};

// startRandom's decision before any UI change: pairing first, or a request
// with the token the sync side holds for the account.
enum class randomStart { needsPairing, started, alreadyBusy };
randomStart startRandom(randomTeams& random, bool connected, std::string token);

}  // namespace qv
