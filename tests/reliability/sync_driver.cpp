// The program's sync worker and Random request in a process of their own, for
// the kill loops: the harness starts this, kills it at a random moment with
// SIGKILL and starts it again on the same data folder.
//
//   sync_driver sync   FOLDER SITE [PASSES]   the real worker on FOLDER/state.json,
//                                             a pass every 20 ms; after PASSES
//                                             passes it quits as the program
//                                             does (without: until killed)
//   sync_driver random FOLDER SITE            one Random request with the
//                                             account's token
//
// The League client is found the program's way (natively: $QV_LEAGUE_DIR),
// the token key where $QV_PROTECT_KEY_DIR says. Exit status 0 when the work
// ended normally, 2 on a wrong command line, 3 when the passes did not come
// to an end within two minutes, 4 when the Random request failed.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/concurrency.h"
#include "base/files.h"
#include "random/random.h"
#include "site/site_client.h"
#include "sync/state.h"
#include "sync/worker.h"

namespace qv {
namespace {

class silentPoster : public uiPoster {
 public:
  void post(unsigned) override {}
};

int runSync(const std::string& folder, const std::string& site, long passes) {
  silentPoster poster;
  syncShared shared(poster);
  signal quit;
  signal finished;
  std::atomic<long> started{0};
  workerSettings settings;
  settings.statePath = joinPath(folder, "state.json");
  settings.endpoint = site;
  settings.passPeriod = std::chrono::milliseconds(20);
  // A pass begins with looking for the League client: the start of pass
  // n + 1 is the end of pass n.
  settings.discover = [&]() -> result<leagueClient> {
    if (passes > 0 && ++started > passes) {
      finished.close();
      return fail(errLeagueClosed);
    }
    return discoverLeague();
  };
  std::jthread task([&] { worker(settings, shared, quit); });
  const bool ended = passes <= 0 ? finished.wait({}) : finished.waitFor(std::chrono::minutes(2));
  quit.close();
  task.join();
  std::printf("%s\n", shared.ui.statusText().c_str());
  return ended ? 0 : 3;
}

int runRandom(const std::string& folder, const std::string& site) {
  const loadedState loaded = loadState(joinPath(folder, "state.json"));
  httpClient client = cloudClient();
  const randomOutcome outcome = sendRandom({}, client, site, loaded.Token, joinPath(folder, kRandomFileName));
  std::printf("%s\n", randomResultLine(outcome).c_str());
  return outcome.Err ? 4 : 0;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "sync") {
    return qv::runSync(argv[2], argv[3], argc >= 5 ? std::atol(argv[4]) : 0);
  }
  if (argc == 4 && std::string(argv[1]) == "random") return qv::runRandom(argv[2], argv[3]);
  std::fprintf(stderr, "usage: sync_driver sync FOLDER SITE [PASSES] | random FOLDER SITE\n");
  return 2;
}
