#include "sync/worker.h"

#include <stop_token>
#include <thread>

#include "base/files.h"
#include "base/guard.h"
#include "base/log.h"
#include "base/window_messages.h"
#include "sync/engine.h"
#include "sync/state.h"

namespace qv {

namespace {

constexpr std::string_view kPairPrefix = "pair:";
constexpr std::string_view kRetryPrefix = "retry:";

}  // namespace

void runSyncPass(engine& e, uiChannel& ui) {
  auto done = e.cycle();
  if (done) return;
  ui.setStatus(done.error().text());
  startupLog().logf("sync pass failed (%s)", done.error().kind() ? done.error().kind()->name : "error");
  if (done.error().is(errExpired)) {
    e.token.clear();
    e.configTime = {};
    e.notify();
  }
}

namespace {

void runCommand(engine& e, uiChannel& ui, const std::string& command) {
  if (std::string_view(command).starts_with(kPairPrefix)) {
    if (auto paired = e.pair(command.substr(kPairPrefix.size())); !paired) {
      ui.setStatus(paired.error().text());
      return;
    }
    startupLog().log("sync: paired");
    ui.post(msgPaired);
  } else if (std::string_view(command).starts_with(kRetryPrefix)) {
    if (e.retry(command.substr(kRetryPrefix.size()))) {
      startupLog().log("sync: game put back in pending");
      // The pass saves too, but not when it stops before the League client.
      if (auto saved = e.persist(); !saved) ui.setStatus(saved.error().text());
    } else {
      startupLog().log("sync: retry refused (no such ignored or waiting game)");
    }
  }
  e.historyTime = {};  // a requested pass scans the history deeply
  runSyncPass(e, ui);
}

void work(const workerSettings& settings, syncShared& shared, signal& quitSignal, std::stop_source& cancel) {
  uiChannel& ui = shared.ui;
  loadedState loaded = loadState(settings.statePath);
  if (loaded.Err) {
    ui.setStatus(loaded.Err->text());
    // A file that cannot be read or parsed must never be overwritten.
    if (loaded.State.ProtectedToken.empty()) {
      startupLog().log("sync: state file unusable; sync stopped");
      return;
    }
  }

  engine e;
  e.ctx = cancel.get_token();
  e.path = settings.statePath;
  e.state = std::move(loaded.State);
  e.token = std::move(loaded.Token);
  e.endpoint = settings.endpoint;
  e.discover = settings.discover;
  e.status = [&ui](const std::string& text) { ui.setStatus(text); };
  // The token first: a surface that sees the account connected finds it.
  e.changed = [&ui, &e](const state& s, bool connected) {
    ui.setSiteToken(e.token);
    ui.updateDashboard(connected, s);
  };
  e.journalPath = joinPath(parentPath(settings.statePath), kJournalFileName);
  e.journalChanged = [&ui](const syncJournal& journal) { ui.setJournal(journal); };
  e.openJournal();

  e.notify();
  e.flushJournal();  // shows the journal read; writes nothing, nothing changed
  if (!loaded.Err) runSyncPass(e, ui);

  ticker passTicker(settings.passPeriod);
  for (;;) {
    const auto ready = waitAny(e.ctx, quitSignal, shared.commandQueue, passTicker);
    if (!ready || *ready == 0) break;
    if (*ready == 1) {
      if (auto command = shared.commandQueue.tryReceive()) runCommand(e, ui, *command);
    } else if (passTicker.tryTake()) {
      runSyncPass(e, ui);
    }
  }
  passTicker.stop();
  e.http.closeIdle();
}

}  // namespace

void enqueue(syncShared& shared, std::string command) {
  // Only the UI thread sends, so room seen here is still there for the send;
  // the status goes first so a quick worker's own status is never overwritten.
  if (shared.commandQueue.size() < shared.commandQueue.capacity()) {
    shared.ui.setStatus(kCheckingText);
    if (shared.commandQueue.trySend(std::move(command))) return;
  }
  shared.ui.setStatus(kQueueFullText);
}

void worker(const workerSettings& settings, syncShared& shared, signal& quitSignal) {
  std::stop_source cancel;
  {
    // Closing the window cancels the context, which aborts a request in
    // flight: the closing thread does it, so no thread sits waiting for it.
    std::stop_callback cancelOnQuit(quitSignal.closedToken(), [&cancel] { cancel.request_stop(); });
    startupLog().log("sync worker start");
    guarded("sync worker", [&] { work(settings, shared, quitSignal, cancel); });
    cancel.request_stop();
  }  // no close can reach the context from here on
  startupLog().log("sync worker end");
  shared.workerDone.close();
}

}  // namespace qv
