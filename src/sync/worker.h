// The sync worker: the one task that owns the engine. It loads the state
// once, runs a pass at start, every 30 seconds and on request, carries out
// pairing, and reports through the uiChannel. The UI thread talks to it only
// through commandQueue (enqueue) and ends it by closing quitSignal.
#pragma once

#include <chrono>
#include <string>

#include "base/concurrency.h"
#include "build_config.h"
#include "sync/league_client.h"
#include "sync/ui_channel.h"

namespace qv {

inline constexpr const char* kCheckingText = "Verific…";
inline constexpr const char* kQueueFullText = "O operație este deja în așteptare.";
inline constexpr std::size_t kCommandRoom = 4;

// What the worker shares with the UI thread. The shell owns one for the run;
// tests make their own.
struct syncShared {
  explicit syncShared(uiPoster& poster) : ui(poster) {}

  boundedQueue<std::string> commandQueue{kCommandRoom};  // UI thread -> worker
  signal workerDone;                                     // closed by the worker as it ends
  uiChannel ui;                                          // statusText and dashboard
};

// UI thread only. "sync" asks for a full pass now; "pair:" + code pairs, then
// runs a full pass; "retry:" + game id puts a game the journal shows as
// ignored or waiting back in pending, then runs a full pass; anything else
// counts as "sync". Never waits: with no room the command is dropped and the
// status line says so.
void enqueue(syncShared& shared, std::string command);

// A pass runs this often without being asked.
inline constexpr std::chrono::seconds kPassPeriod{30};

struct workerSettings {
  std::string statePath;                           // <data folder>/state.json
  std::string endpoint = config::kSiteOrigin;      // the site origin
  leagueDiscovery discover = discoverLeague;       // how the League client is found
  // The program's is kPassPeriod; the reliability harnesses drive it fast.
  std::chrono::steady_clock::duration passPeriod = kPassPeriod;
};

struct engine;

// One pass of the worker: the engine's cycle, whose error becomes the status
// line; a 401 from the site disconnects (the token is dropped from memory
// only, the stored one stays until a new pairing).
void runSyncPass(engine& e, uiChannel& ui);

// The task body. Returns when quitSignal closes, or at once when the state
// file exists but cannot be used (the file is then left untouched). Closes
// workerDone last, on every path.
void worker(const workerSettings& settings, syncShared& shared, signal& quitSignal);

}  // namespace qv
