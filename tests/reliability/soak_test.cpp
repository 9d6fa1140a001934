// Soak: the real sync worker runs pass after pass (its ticker driven fast)
// against the League client and site simulators while new games keep
// arriving. Resident memory and open descriptors, sampled between passes,
// must stay flat once the run has warmed up: under 1 MB of growth, no more
// descriptors than during the warm-up. No timing is asserted.
//
// Short mode (ctest): 300 passes sampled every 50 after 100 of warm-up.
// QV_RELIABILITY=full: 10,000 passes sampled every 500 after 1,000.
// QV_SOAK_PASSES, QV_SOAK_EVERY and QV_SOAK_WARMUP set them.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "base/json.h"
#include "harness_env.h"
#include "league_env.h"
#include "support/prerequisite.h"
#include "sync/engine.h"
#include "sync/state.h"
#include "sync/worker.h"
#include "sync_fixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRoster =
    R"(["Ana","Bogdan#EUNE","Cezar","Dana","Emil","Flavia","Gelu","Horia","Ioana","Jean"])";
constexpr long kGrowthLimit = 1 << 20;

// Counts the window messages without keeping them: a poster that kept every
// message would itself grow through the run.
class countingPoster : public uiPoster {
 public:
  void post(unsigned) override { ++posted; }
  std::atomic<long> posted{0};
};

struct sample {
  long pass = 0;
  long resident = 0;
  int descriptors = 0;
  long heap = 0;
};

class Soak : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    league_ = test::findLeagueSim();
    QV_NEEDS(league_, "the League client simulator");
    const char* arrivals = std::getenv("QV_SIM_LEAGUE_ARRIVALS");
    ASSERT_NE(arrivals, nullptr);
    arrivalsPath_ = arrivals;
    ASSERT_TRUE(site().seed(std::string(R"({"players":)") + kRoster + R"(,"aliases":{"Ani":"Ana"},"accounts":{")" +
                            token_ + R"(":{"summoner_name":"Ana","discord_username":"ana.discord"}},"codes":{"SOAK-0001":")" +
                            token_ + R"("}})"));
    engine e;
    e.path = statePath;
    e.endpoint = site().url();
    auto paired = e.pair("SOAK-0001");
    ASSERT_TRUE(paired) << paired.error().text();
  }

  std::optional<test::leagueSim> league_;
  std::string arrivalsPath_;
  std::string token_ = test::tokenFor("soak");
};

TEST_F(Soak, PassesKeepMemoryAndDescriptorsFlat) {
  const long passes = test::harnessCount("QV_SOAK_PASSES", 300, 10000);
  const long every = test::harnessCount("QV_SOAK_EVERY", 50, 500);
  const long warmup = test::harnessCount("QV_SOAK_WARMUP", 100, 1000);
  ASSERT_GT(passes, warmup);
  // A new game every 25 history pages: a pass reads one page (five on a
  // deep scan), so games keep arriving all through the run. (0: none, to see
  // what the state's own growth accounts for.)
  const long arriveEvery = test::harnessCount("QV_SOAK_ARRIVE_EVERY", 25, 25);
  auto seed = jsonValue::parse(test::readWholeFile(league_->SeedPath).value_or("{}"));
  seed["arrive_every"] = arriveEvery;
  ASSERT_TRUE(league_->seed(seed.dump()));

  std::vector<sample> samples;
  samples.reserve(static_cast<std::size_t>(passes / every + 2));
  std::atomic<long> started{0};
  std::atomic<long> ran{0};
  signal finished;
  countingPoster poster;
  syncShared shared(poster);
  signal quit;
  workerSettings settings;
  settings.statePath = statePath;
  settings.endpoint = site().url();
  settings.passPeriod = 1ms;
  // A pass begins with looking for the League client: between two passes
  // nothing of the last one is held any more.
  settings.discover = [&]() -> result<leagueClient> {
    const long n = ++started;
    if ((n - 1) % every == 0) samples.push_back({n - 1, test::residentBytes(), test::openDescriptors(), test::heapInUse()});
    if (n > passes) {
      finished.close();
      return fail(errLeagueClosed);
    }
    ++ran;
    return discoverLeague();
  };
  {
    std::jthread task([&] { worker(settings, shared, quit); });
    EXPECT_TRUE(finished.waitFor(std::chrono::seconds(passes)));  // a bound for a stuck run, not a speed goal
    quit.close();
  }

  EXPECT_EQ(ran.load(), passes);
  std::printf("soak: %ld passes; pass, resident bytes, open descriptors, heap bytes in use:\n", ran.load());
  long warmResident = 0, lastResident = 0, peakResident = 0, warmHeap = 0, lastHeap = 0;
  int warmDescriptors = 0, peakDescriptors = 0;
  for (const sample& s : samples) {
    std::printf("soak: %6ld %10ld %4d %10ld\n", s.pass, s.resident, s.descriptors, s.heap);
    if (s.pass <= warmup) {
      warmResident = s.resident;
      warmHeap = s.heap;
      warmDescriptors = std::max(warmDescriptors, s.descriptors);
    } else {
      peakResident = std::max(peakResident, s.resident);
      peakDescriptors = std::max(peakDescriptors, s.descriptors);
      lastResident = s.resident;
      lastHeap = s.heap;
    }
  }
  ASSERT_GT(samples.size(), 2u);
  std::printf("soak: after warm-up (pass %ld): resident %+ld bytes at the peak, %+ld at the end; heap in use %+ld "
              "at the end; descriptors %d at the peak, %d during the warm-up\n",
              warmup, peakResident - warmResident, lastResident - warmResident, lastHeap - warmHeap, peakDescriptors,
              warmDescriptors);
  EXPECT_LT(peakResident - warmResident, kGrowthLimit);
  EXPECT_LE(peakDescriptors, warmDescriptors);

  // The passes did their work: every game that arrived is at the site.
  const jsonValue arrived = jsonValue::parse(test::readWholeFile(arrivalsPath_).value_or("{}"));
  const jsonValue stored = jsonValue::parse(test::readWholeFile(site().StorePath).value_or("{}"));
  if (arriveEvery > 0) {
    EXPECT_GT(arrived.size(), 0u);
  }
  std::size_t missing = 0;
  for (const auto& [id, record] : arrived.items()) missing += !(stored.contains(id) && stored[id] == record);
  // A game arrives with the history page that lists it: the same pass sends it.
  EXPECT_EQ(missing, 0u) << "of " << arrived.size() << " games that arrived";
  std::printf("soak: %zu games arrived, %zu not at the site when the run ended\n", arrived.size(), missing);
}

}  // namespace
}  // namespace qv
