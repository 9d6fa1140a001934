// The whole road of a finished game: the real sync worker, finding the League
// client simulator through its lockfile, pairing with the site simulator and
// uploading what counts, with a site that fails half way.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "base/json.h"
#include "league_env.h"
#include "support/prerequisite.h"
#include "sync/engine.h"
#include "sync/state.h"
#include "sync/worker.h"
#include "sync_fixture.h"

namespace qv {
namespace {

using test::keysOf;

class SyncEndToEnd : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    league_ = test::findLeagueSim();
    QV_NEEDS(league_, "the League client simulator");
    auto text = test::readWholeFile(league_->ExpectedPath);
    ASSERT_TRUE(text);
    expected_ = jsonValue::parse(*text);
  }
  jsonValue store() const { return jsonValue::parse(test::readWholeFile(site().StorePath).value_or("{}")); }
  state saved() const { return loadState(statePath).State; }
  int uploads() const { return site().count("/api/sync"); }

  std::optional<test::leagueSim> league_;
  jsonValue expected_;
};

TEST_F(SyncEndToEnd, EligibleGamesReachTheSiteOnceAndTheRestWaits) {
  const std::set<std::string> eligible = keysOf(expected_["records"]);
  ASSERT_EQ(eligible.size(), 4u);
  // The first two uploads go through, the third meets a failing site.
  ASSERT_TRUE(site().rules(R"([{"method":"POST","path":"/api/sync","times":2,"delay":0},
                               {"method":"POST","path":"/api/sync","status":503}])"));
  workerSettings settings;  // the real discovery
  settings.statePath = statePath;
  settings.endpoint = site().url();
  test::workerRun w(settings);
  ASSERT_TRUE(w.waitStatus(kNotPairedText)) << w.status();

  enqueue(w.shared, "pair:A7A0-0000-0001");
  ASSERT_TRUE(w.waitStatus("Server indisponibil (503); reîncerc automat.")) << w.status();
  {
    const state s = saved();
    EXPECT_EQ(s.Done.size(), 2u);
    EXPECT_EQ(store().size(), 2u);
    for (const auto& id : eligible) {
      EXPECT_TRUE(s.Done.contains(id) != s.Pending.contains(id)) << id;  // nothing lost
    }
  }

  // A later pass finishes the rest.
  ASSERT_TRUE(site().rules("[]"));
  enqueue(w.shared, "sync");
  ASSERT_TRUE(w.waitStatus("3 meciuri în așteptare; reîncerc automat.")) << w.status();

  const jsonValue stored = store();
  EXPECT_EQ(keysOf(stored), eligible);
  for (const auto& id : eligible) EXPECT_EQ(stored[id], expected_["records"][id]) << id;

  const state s = saved();
  EXPECT_EQ(keysOf(s.Done), eligible);
  EXPECT_EQ(keysOf(s.Receipts), eligible);
  for (const auto& [id, receipt] : s.Receipts) EXPECT_EQ(receipt, "added") << id;
  EXPECT_EQ(s.Total, 4);
  EXPECT_TRUE(std::regex_match(s.LastSync, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)"))) << s.LastSync;
  std::set<std::string> ignored = keysOf(s.Ignored);
  EXPECT_EQ(ignored, (std::set<std::string>(expected_["ignored"].begin(), expected_["ignored"].end())));
  for (const auto& [id, signature] : s.Ignored) EXPECT_TRUE(std::regex_match(signature, std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(keysOf(s.Pending), (std::set<std::string>(expected_["pending"].begin(), expected_["pending"].end())));
  EXPECT_EQ(s.Owner, "Ana");
  EXPECT_EQ(w.shared.ui.currentDashboard().Connected, true);

  const std::string live = "/lol-match-history/v1/games/" + expected_["live"].get<std::string>();
  for (const auto& target : league_->targets()) EXPECT_NE(target, live);

  // A further pass finds nothing new to upload.
  const int before = uploads();
  enqueue(w.shared, "sync");
  ASSERT_TRUE(w.waitStatus("3 meciuri în așteptare; reîncerc automat.")) << w.status();
  EXPECT_EQ(uploads(), before);
  EXPECT_EQ(saved().Done, s.Done);
}

}  // namespace
}  // namespace qv
