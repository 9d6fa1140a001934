/*
 * Checks how the sync state travels to and from its JSON file, including older versions, damaged
 * content, the protected token and a save cut short. Most tests put bytes or a state in place,
 * call loadState and compare the State, Token and Err it returns, because a load may report an
 * error and still hand back a usable state. The tests across processes run named child steps,
 * which take the path and token from environment variables and answer with their exit code.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/crypto.h"
#include "base/files.h"
#include "child_process.h"
#include "support/temp_folder.h"
#include "sync/protect.h"
#include "sync/state.h"
#include "test_keys.h"

namespace qv {
namespace {

// The order of the members matters: keys and path are both built from dir, so dir has to be
// declared first, and it is destroyed last. GoogleTest builds a new fixture for each test, so no
// state file carries over.
class StateFileTest : public ::testing::Test {
 protected:
  test::tempFolder dir;
  test::privateKeyFolder keys{dir};
  std::string path = dir.file("Tessomardel/state.json");

  // A failed ASSERT in here marks the test as failed but leaves only this helper; the calling test
  // runs on.
  void write(std::string_view bytes) {
    ASSERT_TRUE(createPrivateDirs(parentPath(path)));
    ASSERT_TRUE(writeFileAtomic(path, bytes));
  }
  // Any failed read gives the marker text, so a test can check that a file is absent with a plain
  // comparison.
  std::string fileText(const std::string& p) { return readFile(p).value_or("<missing>"); }
};

// The values are picked for the encoder: the angle brackets and ampersand need escapes, and the
// ids 10 and 9 sort differently as text and as numbers. ProtectedToken stays empty, so loading
// this state involves no decryption and gives no error.
state sample() {
  state s;
  s.Discord = "ana.d";
  s.RiotName = "Ana <Mid> & co";
  s.Owner = "Ana";
  s.Receipts = {{"10", "added"}, {"9", "existing"}};
  s.Done = {{"10", 1772900000}, {"9", 1772800000}};
  s.Ignored = {{"7", "ab12"}};
  s.Pending = {{"11", 0}, {"12", 1772900100}};
  s.LastSync = "07.03.2026 21:05";
  s.Total = 2;
  return s;
}

// Files of older versions keep their waiting and ignored games; everything
// the site confirmed is forgotten and will be uploaded again.
TEST_F(StateFileTest, MigratesOlderVersions) {
  const std::string maps =
      R"("owner":"Ana","receipts":{"1":"added"},"done":{"1":1700000000},"ignored":{"2":"sig"},)"
      R"("pending":{"3":0,"4":1700000100},"last_sync":"01.01.2024 10:00","total":1)";
  state migrated;
  migrated.Owner = "Ana";
  migrated.Ignored = {{"2", "sig"}};
  migrated.Pending = {{"3", 0}, {"4", 1700000100}};
  // The four fields added here are exactly the ones a file below version 2 loses on loading.
  state kept = migrated;
  kept.Receipts = {{"1", "added"}};
  kept.Done = {{"1", 1700000000}};
  kept.LastSync = "01.01.2024 10:00";
  kept.Total = 1;

  struct loadCase {
    const char* name;
    std::string json;
    state want;
  };
  // A file without a version counts as an old one, null maps load as empty ones, and field names
  // match in any case.
  const loadCase cases[] = {
      {"version 1", R"({"version":1,)" + maps + "}", migrated},
      {"version 0", R"({"version":0,)" + maps + "}", migrated},
      {"no version", "{" + maps + "}", migrated},
      {"version 2", R"({"version":2,)" + maps + "}", kept},
      {"null maps", R"({"version":2,"receipts":null,"done":null,"ignored":null,"pending":null,"total":0})", state{}},
      {"no maps, version 1", R"({"version":1,"owner":"Ana"})", [] {
         state s;
         s.Owner = "Ana";
         return s;
       }()},
      {"keys in other case", R"({"VERSION":2,"Owner":"Ana","PENDING":{"5":7}})", [] {
         state s;
         s.Owner = "Ana";
         s.Pending = {{"5", 7}};
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.json);
    auto loaded = loadState(path);
    // The streamed text is evaluated only when the check fails, so Err is not dereferenced while
    // it is empty.
    EXPECT_FALSE(loaded.Err) << loaded.Err->text();
    EXPECT_TRUE(loaded.Token.empty());
    EXPECT_EQ(loaded.State, c.want);
    EXPECT_EQ(loaded.State.Version, 2);
  }
}

TEST_F(StateFileTest, NullMapsSaveAsEmptyObjects) {
  write(R"({"version":2,"receipts":null,"done":null,"ignored":null,"pending":null,"total":0})");
  auto loaded = loadState(path);
  ASSERT_FALSE(loaded.Err);
  ASSERT_TRUE(saveState(path, loaded.State));
  // Null is accepted on reading but not written back. Empty texts such as the owner are left out
  // altogether, while a total of zero is still written.
  EXPECT_EQ(fileText(path), R"({"version":2,"receipts":{},"done":{},"ignored":{},"pending":{},"total":0})");
}

TEST_F(StateFileTest, WritesFieldsInOrderWithSortedKeysAndEscapes) {
  state s = sample();
  s.ProtectedToken = "AQID";
  // Ids are ordered as text, which puts 10 before 9. The fields keep one fixed order, with the
  // protected token between receipts and done.
  EXPECT_EQ(encodeState(s).value(),
            R"({"discord_username":"ana.d","riot_name":"Ana \u003cMid\u003e \u0026 co","version":2,"owner":"Ana",)"
            R"("receipts":{"10":"added","9":"existing"},"protected_token":"AQID",)"
            R"("done":{"10":1772900000,"9":1772800000},"ignored":{"7":"ab12"},)"
            R"("pending":{"11":0,"12":1772900100},"last_sync":"07.03.2026 21:05","total":2})");
}

TEST_F(StateFileTest, SaveThenLoadGivesTheSameState) {
  ASSERT_TRUE(saveState(path, sample()));  // creates the missing folder too
  auto loaded = loadState(path);
  EXPECT_FALSE(loaded.Err);
  EXPECT_EQ(loaded.State, sample());
}

TEST_F(StateFileTest, MissingFileIsAFirstRun) {
  auto loaded = loadState(path);
  EXPECT_FALSE(loaded.Err);
  EXPECT_EQ(loaded.State, freshState());
}

TEST_F(StateFileTest, DamagedFileIsReportedAndLeftAlone) {
  // In turn: JSON cut off inside a map, an array where an object belongs, a text where a time
  // belongs, and bytes that are not UTF-8. The readable version field in the third must not leave
  // a partly filled state behind.
  for (std::string bytes : {std::string(R"({"version":2,"pending":{"1":)"), std::string("[]"),
                            std::string(R"({"version":2,"done":{"1":"yesterday"}})"), std::string("\xff\xfe{")}) {
    SCOPED_TRACE(bytes);
    write(bytes);
    auto loaded = loadState(path);
    ASSERT_TRUE(loaded.Err);
    EXPECT_EQ(loaded.Err->text(), kStateDamagedText);
    EXPECT_EQ(loaded.State, freshState());
    EXPECT_EQ(fileText(path), bytes);
  }
}

TEST_F(StateFileTest, UnreadableFileGivesTheSystemError) {
  ASSERT_TRUE(createPrivateDirs(path));  // a folder where the file should be
  auto loaded = loadState(path);
  ASSERT_TRUE(loaded.Err);
  // A file that cannot be read is neither called damaged nor taken for a first run, which would
  // leave Err empty.
  EXPECT_NE(loaded.Err->text(), kStateDamagedText);
  EXPECT_EQ(loaded.State, freshState());
}

TEST_F(StateFileTest, TokenThatIsNotBase64KeepsTheRestOfTheState) {
  write(R"({"version":2,"owner":"Ana","protected_token":"not base64!","pending":{"5":0}})");
  auto loaded = loadState(path);
  ASSERT_TRUE(loaded.Err);
  EXPECT_EQ(loaded.Err->text(), base64Decode("not base64!").error().text());
  EXPECT_TRUE(loaded.Token.empty());
  EXPECT_EQ(loaded.State.Owner, "Ana");
  // The undecodable text stays in the state, so the error costs the user the token but not the
  // waiting games or the owner.
  EXPECT_EQ(loaded.State.ProtectedToken, "not base64!");
  EXPECT_EQ(loaded.State.Pending.size(), 1u);
}

TEST_F(StateFileTest, DamagedProtectedTokenGivesTheReconnectText) {
  const std::string token(64, 'k');
  auto blob = protect(token);
  ASSERT_TRUE(blob) << blob.error().text();
  std::string damaged = *blob;
  // XOR with a nonzero value is certain to change the byte and keeps the length. The result is
  // encoded again below, so the base64 step passes and the failure comes from unprotect.
  damaged[damaged.size() / 2] ^= 0x5a;
  state s = sample();
  s.ProtectedToken = base64Encode(damaged);
  ASSERT_TRUE(saveState(path, s));

  auto loaded = loadState(path);
  ASSERT_TRUE(loaded.Err);
  EXPECT_EQ(loaded.Err->text(),
            "Windows nu a putut accesa cheia protejată. Reconectează aplicația cu /sync.");
  EXPECT_TRUE(loaded.Token.empty());
  EXPECT_EQ(loaded.State, s);
}

TEST(CryptTest, EmptyInputIsRefusedBothWays) {
  // Both functions have the same signature, which is what lets one list hold them.
  for (auto direction : {protect, unprotect}) {
    auto r = direction("");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is(errEmptyKey));
    EXPECT_EQ(r.error().text(), "Cheie goală.");
  }
}

// ---- across processes -------------------------------------------------------

QV_CHILD_STEP(saveAndDie) {
  // The exit code tells the parent how far this got: 42 from the hook, 1 if saveState returned.
  // std::_Exit runs no destructors or exit handlers, so nothing tidies up the temporary file, much
  // as in a real crash.
  state next = sample();
  next.Owner = "Bogdan";
  // Dies the moment the new file is complete beside the old one.
  (void)saveState(test::childEnv("QV_TEST_PATH"), next, [] { std::_Exit(42); });
  return 1;  // not reached when the save got that far
}

TEST_F(StateFileTest, CrashBetweenTempWriteAndReplaceKeepsTheOldFile) {
  ASSERT_TRUE(saveState(path, sample()));
  const std::string before = fileText(path);

  ASSERT_EQ(test::runChildStep("saveAndDie", {{"QV_TEST_PATH", path}}), 42);

  EXPECT_EQ(fileText(path), before);
  state next = sample();
  next.Owner = "Bogdan";
  EXPECT_EQ(fileText(path + ".tmp"), encodeState(next).value());  // complete, but never moved in
  // Loading takes no notice of the complete .tmp file beside the old one; only a finished replace
  // makes a new state count.
  auto loaded = loadState(path);
  EXPECT_FALSE(loaded.Err);
  EXPECT_EQ(loaded.State, sample());

  // The next save simply overwrites the stray file.
  state later = sample();
  later.Owner = "Cezar";
  ASSERT_TRUE(saveState(path, later));
  EXPECT_EQ(loadState(path).State, later);
  // The temporary file is gone because a completed save moves it over the real one.
  EXPECT_EQ(fileText(path + ".tmp"), "<missing>");
}

// Each failure has its own exit code, 2 for protect and 3 for the save, so the parent's failed
// comparison shows which step broke.
QV_CHILD_STEP(protectAndSave) {
  auto blob = protect(test::childEnv("QV_TEST_TOKEN"));
  if (!blob) return 2;
  state s = sample();
  s.ProtectedToken = base64Encode(*blob);
  return saveState(test::childEnv("QV_TEST_PATH"), s) ? 0 : 3;
}

// Here 2 means that the load reported an error and 3 that it gave a different token.
QV_CHILD_STEP(loadAndCompare) {
  auto loaded = loadState(test::childEnv("QV_TEST_PATH"));
  if (loaded.Err) return 2;
  return loaded.Token == test::childEnv("QV_TEST_TOKEN") ? 0 : 3;
}

// The protection is bound to the user, not to the process that made it.
TEST_F(StateFileTest, TokenProtectedByOneProcessIsReadByTheNext) {
  const std::string token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  ASSERT_EQ(test::runChildStep("protectAndSave", {{"QV_TEST_PATH", path}, {"QV_TEST_TOKEN", token}}), 0);

  const std::string text = fileText(path);
  EXPECT_EQ(text.find(token), std::string::npos) << "the token is stored in the clear";

  EXPECT_EQ(test::runChildStep("loadAndCompare", {{"QV_TEST_PATH", path}, {"QV_TEST_TOKEN", token}}), 0);
  // The test process is a second reader, and it did not create the protected token either.
  auto here = loadState(path);
  EXPECT_FALSE(here.Err);
  EXPECT_EQ(here.Token, token);
}

}  // namespace
}  // namespace qv
