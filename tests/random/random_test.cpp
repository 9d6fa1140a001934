// The Random request against the site simulator: the durable request file,
// the repeated id after a lost answer, and one request per press.
#include "random/random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "base/crypto.h"
#include "base/files.h"
#include "support/temp_folder.h"
#include "site/site_client.h"
#include "support/prerequisite.h"
#include "support/site_env.h"

namespace qv {
namespace {

// The same name gives the same token in every run. The seed lists these tokens as its account
// keys, so a press with one of them is known to the simulator.
std::string demoToken(const char* name) { return *sha256Hex(std::string("quarvelin-demo-") + name); }

// Each test starts with a reset simulator and its own temporary folder, so no request file is left
// over from another test.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto found = test::findSiteSim();
    QV_NEEDS(found, "the site simulator");
    sim_ = std::move(*found);
    ASSERT_TRUE(sim_->reset(seedWith("{}")));
    earlier_ = allIds().size();  // the simulator's record spans every test of this binary
  }

  // The demo accounts of the simulator, with these Random switches.
  std::string seedWith(const std::string& randomSwitches) const {
    // The switches are pasted in unquoted and must be a complete JSON object themselves, {} for
    // the default behaviour.
    return R"({"accounts":{")" + demoToken("ana") + R"(":{"summoner_name":"Ana","discord_username":"ana"},")" +
           demoToken("bogdan") + R"(":{"summoner_name":"Bogdan","discord_username":"bogdan"}},"random":)" +
           randomSwitches + "}";
  }

  // Calls the sending step directly, without the background task. Each press has a new HTTP
  // client, so on this side only the request file links one press to the next.
  randomOutcome press(const std::string& token) {
    httpClient client = cloudClient();
    return sendRandom({}, client, sim_->url(), token, file());
  }

  std::vector<std::string> sentIds() const {
    auto ids = allIds();
    // Drops the ids that were recorded before this test began. This works because the record keeps
    // its order and only grows while a test runs.
    ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(earlier_));
    return ids;
  }

  std::vector<std::string> allIds() const {
    std::vector<std::string> ids;
    for (const auto& r : sim_->Base.requests()) {
      if (r.Target != "/api/sync/random") continue;
      auto j = parseJson(r.Body);
      // A request without a readable id is kept as "?", so it still counts as sent and cannot
      // match a real id.
      ids.push_back(j && j->contains("request_id") ? (*j)["request_id"].get<std::string>() : "?");
    }
    return ids;
  }

  // A missing file and one that does not decode both give nullopt; tests that care about the
  // difference read the file themselves.
  std::optional<pendingRandom> stored() const {
    auto text = readFile(file());
    if (!text) return std::nullopt;
    pendingRandom p;
    if (!decodeJson(*text, p)) return std::nullopt;
    return p;
  }

  std::string file() const { return dir_.file("data/random-request.json"); }

  std::optional<test::siteSim> sim_;
  std::size_t earlier_ = 0;
  test::tempFolder dir_;
};

TEST_F(RandomTest, LostAnswerRepeatsTheSameId) {
  const std::string token = demoToken("ana");
  // The site handles the request but its answer never arrives, so the sender cannot know whether a
  // championship was created.
  ASSERT_TRUE(sim_->rules(R"([{"path": "/api/sync/random", "lost": 1}])"));
  auto first = press(token);
  EXPECT_TRUE(first.Err);
  EXPECT_EQ(randomResultLine(first), kRandomUnconfirmedLine);

  // The file was written before the request went out: it holds the id the
  // site received and the token's digest, not the token.
  auto open = stored();
  ASSERT_TRUE(open);
  EXPECT_TRUE(std::regex_match(open->ID, std::regex("^[a-f0-9]{32}$")));
  EXPECT_EQ(open->Account, *sha256Hex(token));
  // The whole file is compared, key order included, so any extra field would fail the test.
  EXPECT_EQ(*readFile(file()), R"({"id":")" + open->ID + R"(","account":")" + open->Account + R"("})");
  ASSERT_EQ(sentIds(), std::vector<std::string>{open->ID});

  ASSERT_TRUE(sim_->rules("[]"));
  auto second = press(token);
  ASSERT_FALSE(second.Err) << second.Err->text();
  EXPECT_EQ(sentIds(), (std::vector<std::string>{open->ID, open->ID}));
  EXPECT_EQ(randomResultLine(second),
            "Campionat #" + second.Reply.ChampionshipID + " creat. Echipele sunt în canalul Discord configurat.");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(file())));  // closed

  // The site answered the repeat as the same request.
  auto log = readFile(std::filesystem::path(sim_->SeedPath).parent_path().string() + "/random.json");
  ASSERT_TRUE(log);
  // The simulator files its results by request id. The championship stored under the repeated id
  // must be the one the second answer named.
  EXPECT_EQ((*parseJson(*log))["requests"][open->ID]["championship_id"], second.Reply.ChampionshipID);
}

TEST_F(RandomTest, DamagedFileSendsNothing) {
  // Each text breaks one rule: not JSON, upper-case hex, 31 digits, 33 digits, a letter outside
  // hex, a newline after 32 good digits, and no id at all. The sender must refuse instead of
  // replacing the file with a new id.
  const std::string damaged[] = {
      "not json",
      R"({"id":"0123456789ABCDEF0123456789abcdef","account":"x"})",
      R"({"id":"0123456789abcdef0123456789abcde","account":"x"})",
      R"({"id":"0123456789abcdef0123456789abcdef0","account":"x"})",
      R"({"id":"0123456789abcdef0123456789abcdeg","account":"x"})",
      R"({"id":"0123456789abcdef0123456789abcdef\n","account":"x"})",
      R"({"account":"x"})",
  };
  for (const auto& text : damaged) {
    ASSERT_TRUE(createPrivateDirs(parentPath(file())));
    ASSERT_TRUE(writeFileAtomic(file(), text));
    auto out = press(demoToken("ana"));
    ASSERT_TRUE(out.Err) << text;
    EXPECT_EQ(out.Err->text(), kRandomDamagedText);
    EXPECT_EQ(*readFile(file()), text);  // left untouched
  }
  EXPECT_TRUE(sentIds().empty());
}

TEST_F(RandomTest, AnotherAccountsRequestIsReplaced) {
  // The id is well formed and only the account digest belongs to someone else, so the file is
  // replaced because of its owner and not as damaged.
  const std::string old = R"({"id":"0123456789abcdef0123456789abcdef","account":")" + *sha256Hex(demoToken("bogdan")) + "\"}";
  ASSERT_TRUE(createPrivateDirs(parentPath(file())));
  ASSERT_TRUE(writeFileAtomic(file(), old));
  ASSERT_TRUE(sim_->seed(seedWith(R"({"posted": false, "retry": true})")));
  auto out = press(demoToken("ana"));
  ASSERT_FALSE(out.Err) << out.Err->text();
  auto open = stored();
  ASSERT_TRUE(open);  // a retry answer keeps the request open
  EXPECT_NE(open->ID, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(open->Account, *sha256Hex(demoToken("ana")));
  EXPECT_EQ(sentIds(), std::vector<std::string>{open->ID});
}

TEST_F(RandomTest, AnswersJudged) {
  struct requestCase {
    const char* switches;
    bool error;
    bool fileStays;
    const char* line;  // nullptr: the created-championship line
  } cases[] = {
      {R"({"ok": false, "error": "Nu e nimeni în cameră."})", false, true, "Nu e nimeni în cameră."},
      {R"({"posted": false, "retry": false, "error": "Canal indisponibil."})", false, false, "Canal indisponibil."},
      {R"({"posted": false, "retry": true})", false, true, ""},
      {R"({"omit_championship": true})", true, true, kRandomUnconfirmedLine},
      {R"({"omit_ok": true})", true, true, kRandomUnconfirmedLine},
  };
  // An answer lacking ok or the championship proves nothing, so it is an error and the file stays
  // for a repeat. A refusal with ok false also keeps it; only posted false with retry false closes
  // the request.
  for (const auto& c : cases) {
    // Without this, a file kept by one case would make the next one repeat the old id instead of
    // starting a new request.
    std::filesystem::remove(std::filesystem::u8path(file()));
    ASSERT_TRUE(sim_->seed(seedWith(c.switches)));
    auto out = press(demoToken("ana"));
    EXPECT_EQ(out.Err.has_value(), c.error) << c.switches;
    EXPECT_EQ(stored().has_value(), c.fileStays) << c.switches;
    EXPECT_EQ(randomResultLine(out), c.line) << c.switches;
  }
  auto expired = press("");
  EXPECT_EQ(randomResultLine(expired), kRandomReconnectLine);
}

// Counts only the message that ends a Random request. The counter is atomic because the task may
// post from a thread of its own.
struct countingPoster : uiPoster {
  std::atomic<int> posts{0};
  void post(unsigned message) override {
    if (message == msgRandomDone) ++posts;
  }
};

TEST_F(RandomTest, TwoQuickPressesSendOneRequest) {
  // The task takes the token the sync side holds; it reads no state file.
  const std::string token = demoToken("ana");
  // The delay keeps the first request open while the second press arrives; with an instant answer
  // the second could find the task idle and send again.
  ASSERT_TRUE(sim_->rules(R"([{"path": "/api/sync/random", "delay": 1}])"));

  countingPoster poster;
  signal quit;
  // Declared after poster and quit, so it is destroyed before them.
  randomTeams random({dir_.file("data"), sim_->url()}, poster, quit);
  EXPECT_EQ(startRandom(random, true, token), randomStart::started);
  EXPECT_EQ(random.randomSnapshot(), std::make_pair(true, std::string(kRandomWorkingText)));
  EXPECT_EQ(startRandom(random, true, token), randomStart::alreadyBusy);
  random.join();
  EXPECT_EQ(sentIds().size(), 1u);
  EXPECT_EQ(poster.posts, 1);
  auto [busy, line] = random.randomSnapshot();
  EXPECT_FALSE(busy);
  // Only the start of the line is compared, since the championship number comes from the
  // simulator.
  EXPECT_EQ(line.rfind("Campionat #", 0), 0u) << line;
  random.dismiss();
  EXPECT_EQ(random.randomSnapshot().second, "");

  // Without pairing the press is turned down before anything goes out, so the count of sent ids
  // stays at one.
  EXPECT_EQ(startRandom(random, false, ""), randomStart::needsPairing);
  EXPECT_EQ(sentIds().size(), 1u);
}

}  // namespace
}  // namespace qv
