// The sync journal on its own: how notes merge into it, its cap, the reason
// sentences, its file (written whole, read back, set aside when damaged) and
// the copy the UI thread gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "support/sim_env.h"
#include "support/temp_folder.h"
#include "sync/engine.h"
#include "sync/sync_journal.h"
#include "sync/ui_channel.h"

namespace qv {
namespace {

journalEntry entry(const std::string& id, std::string_view outcome, const std::string& reason = "",
                   const std::string& champion = "", std::int64_t playedAt = 0) {
  journalEntry e;
  e.GameID = id;
  e.Outcome = outcome;
  e.Reason = reason;
  e.Champion = champion;
  e.Win = !champion.empty();
  e.PlayedAt = playedAt;
  return e;
}

std::vector<std::string> idsOf(const syncJournal& j) {
  std::vector<std::string> out;
  for (const auto& e : j.Games) out.push_back(e.GameID);
  return out;
}

// One note after another on the same journal: what each returns and what the
// journal then holds.
struct noteStep {
  const char* what;
  journalEntry note;
  std::int64_t at;
  bool read;
  bool changed;
  std::vector<std::string> order;  // newest first
  std::int64_t atOfFirst;          // the newest entry's time
  const char* championOfFirst;
  std::int64_t playedAtOfFirst;
};

TEST(SyncJournal, NotesMergeOneEntryPerGameNewestChangeFirst) {
  const noteStep steps[] = {
      {"a game found", entry("1", kOutcomeWaiting, kNotTriedText), 100, false, true, {"1"}, 100, "", 0},
      {"another", entry("2", kOutcomeWaiting, kNotTriedText), 101, false, true, {"2", "1"}, 101, "", 0},
      {"the same note again: nothing changes, not even the time", entry("2", kOutcomeWaiting, kNotTriedText), 150,
       false, false, {"2", "1"}, 101, "", 0},
      {"the first read: it moves to the top", entry("1", kOutcomeWaiting, "Meciul nu s-a terminat încă; reîncerc automat.",
                                                    "Annie", 1772910000),
       160, true, true, {"1", "2"}, 160, "Annie", 1772910000},
      {"not found later: what the reading gave stays", entry("1", kOutcomeWaiting, kGameNotFoundText), 170, false,
       true, {"1", "2"}, 170, "Annie", 1772910000},
      {"not found again: no change", entry("1", kOutcomeWaiting, kGameNotFoundText), 200, false, false, {"1", "2"},
       170, "Annie", 1772910000},
      {"read again and uploaded", entry("1", kOutcomeUploaded, "", "Olaf", 1772910000), 210, true, true, {"1", "2"},
       210, "Olaf", 1772910000},
      {"a read that finds no champion replaces one", entry("2", kOutcomeIgnored, "Nu ai jucat în acest meci."), 220,
       true, true, {"2", "1"}, 220, "", 0},
  };
  syncJournal j;
  std::vector<journalNote> all;
  for (const noteStep& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(noteGame(j, step.note, step.at, step.read), step.changed);
    EXPECT_EQ(idsOf(j), step.order);
    ASSERT_FALSE(j.Games.empty());
    EXPECT_EQ(j.Games[0].At, step.atOfFirst);
    EXPECT_EQ(j.Games[0].Champion, step.championOfFirst);
    EXPECT_EQ(j.Games[0].PlayedAt, step.playedAtOfFirst);
    EXPECT_EQ(j.Games[0].Outcome, step.note.Outcome);
    EXPECT_EQ(j.Games[0].Reason, step.note.Reason);
    all.push_back({step.note, step.at, step.read});
  }
  // The same notes made in one pass, merged at once, give the same journal;
  // and from a journal that holds games already.
  syncJournal once;
  EXPECT_TRUE(noteGames(once, all));
  EXPECT_EQ(once, j);
  syncJournal held, heldOnce;
  for (int id = 10; id >= 1; --id) noteGame(held, entry(std::to_string(id), kOutcomeIgnored), id, false);
  heldOnce = held;
  for (const auto& n : all) noteGame(held, n.Entry, n.At, n.Read);
  EXPECT_TRUE(noteGames(heldOnce, all));
  EXPECT_EQ(heldOnce, held);
  EXPECT_FALSE(noteGames(heldOnce, {all[6], all[7]}));  // each game's last note again: nothing changes
  EXPECT_EQ(heldOnce, held);
}

TEST(SyncJournal, HoldsTheNewest200) {
  syncJournal j;
  for (int id = 1; id <= 201; ++id) ASSERT_TRUE(noteGame(j, entry(std::to_string(id), kOutcomeWaiting), id, false));
  ASSERT_EQ(j.Games.size(), kJournalLimit);
  EXPECT_EQ(j.Games.front().GameID, "201");
  EXPECT_EQ(j.Games.back().GameID, "2");  // the oldest change dropped
  EXPECT_EQ(findGame(j, "1"), nullptr);
  // A change to a game it holds drops nothing.
  ASSERT_TRUE(noteGame(j, entry("2", kOutcomeIgnored, "Nu este un meci personalizat."), 300, true));
  EXPECT_EQ(j.Games.size(), kJournalLimit);
  EXPECT_EQ(j.Games.front().GameID, "2");
  EXPECT_EQ(j.Games.back().GameID, "3");
  // A file holding more than that keeps the newest.
  syncJournal big;
  for (int id = 1; id <= 250; ++id) big.Games.push_back(entry(std::to_string(id), kOutcomeWaiting));
  const auto read = journalFromBytes(encodeJson(big).value());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Games.size(), kJournalLimit);
  EXPECT_EQ(read->Games.back().GameID, "200");
  // A pass that finds 201 games at once keeps the newest 200 of its notes.
  std::vector<journalNote> notes;
  for (int id = 1; id <= 201; ++id) notes.push_back({entry(std::to_string(id), kOutcomeWaiting), id, false});
  syncJournal once;
  ASSERT_TRUE(noteGames(once, notes));
  ASSERT_EQ(once.Games.size(), kJournalLimit);
  EXPECT_EQ(once.Games.front().GameID, "201");
  EXPECT_EQ(once.Games.back().GameID, "2");
}

TEST(SyncJournal, ReasonsNameWhatDecided) {
  struct reasonCase {
    gameCause cause;
    std::vector<std::string> outsiders;
    const char* reason;
    std::string_view outcome;
  };
  const reasonCase cases[] = {
      {gameCause::counted, {}, "", kOutcomeUploaded},
      {gameCause::notCustom, {}, "Nu este un meci personalizat.", kOutcomeIgnored},
      {gameCause::outsiders, {"Stranger"}, "Jucător din afara comunității: Stranger.", kOutcomeIgnored},
      {gameCause::outsiders, {"Stranger", "Zed"}, "Jucători din afara comunității: Stranger, Zed.", kOutcomeIgnored},
      {gameCause::ownerAbsent, {}, "Nu ai jucat în acest meci.", kOutcomeIgnored},
      {gameCause::badHeader, {}, "Datele meciului (id, dată sau durată) nu sunt încă valide; reîncerc automat.",
       kOutcomeWaiting},
      {gameCause::notOver, {}, "Meciul nu s-a terminat încă; reîncerc automat.", kOutcomeWaiting},
      {gameCause::playerCount, {}, "Lista jucătorilor este incompletă; reîncerc automat.", kOutcomeWaiting},
      {gameCause::nameless, {}, "Un jucător nu are nume în datele meciului; reîncerc automat.", kOutcomeWaiting},
      {gameCause::duplicateName, {}, "Doi jucători au același nume din lista comunității; reîncerc automat.",
       kOutcomeWaiting},
      {gameCause::teamsOrResults, {}, "Lipsesc echipele sau rezultatele meciului; reîncerc automat.", kOutcomeWaiting},
      {gameCause::championsMissing, {}, "Lista eroilor nu este încă disponibilă.", kOutcomeWaiting},
  };
  for (const reasonCase& c : cases) {
    gameReading reading;
    reading.Cause = c.cause;
    reading.Outsiders = c.outsiders;
    reading.Champion = "Annie";
    reading.Win = true;
    reading.PlayedAt = 1772910000;
    SCOPED_TRACE(c.reason);
    const journalEntry e = entryOf("9", c.outcome, reading);
    EXPECT_EQ(e.Reason, c.reason);
    EXPECT_EQ(e.Names, c.cause == gameCause::outsiders ? c.outsiders : std::vector<std::string>{});
    EXPECT_EQ(e.Outcome, c.outcome);
    EXPECT_EQ(e.Champion, "Annie");
    EXPECT_TRUE(e.Win);
    EXPECT_EQ(e.PlayedAt, 1772910000);
  }
}

TEST(SyncJournal, FileIsCompactJsonReadBackWhole) {
  test::tempFolder dir;
  const std::string path = dir.file("Tessomardel/sync-journal.json");
  syncJournal j;
  journalEntry ignored = entry("7391022451", kOutcomeIgnored, "Jucător din afara comunității: Mihai.", "Ahri", 1765900000);
  ignored.Names = {"Mihai"};
  ASSERT_TRUE(noteGame(j, ignored, 1765900300, true));
  ASSERT_TRUE(saveJournal(path, j));
  EXPECT_EQ(test::readWholeFile(path),
            R"({"version":1,"games":[{"game_id":"7391022451","outcome":"ignored","reason":"Jucător din afara )"
            R"(comunității: Mihai.","names":["Mihai"],"receipt":"","champion":"Ahri","win":true,)"
            R"("played_at":1765900000,"at":1765900300}]})");
  const loadedJournal read = loadJournal(path);
  EXPECT_FALSE(read.Err);
  EXPECT_FALSE(read.SetAside);
  EXPECT_EQ(read.Journal, j);
  EXPECT_FALSE(test::readWholeFile(path + ".tmp"));  // written through "<path>.tmp", moved over

  // None yet: an empty journal, nothing set aside.
  const loadedJournal none = loadJournal(dir.file("elsewhere/sync-journal.json"));
  EXPECT_FALSE(none.Err);
  EXPECT_FALSE(none.SetAside);
  EXPECT_TRUE(none.Journal.Games.empty());
}

TEST(SyncJournal, ADamagedFileIsSetAsideAndANewOneStarts) {
  const std::string good = R"({"version":1,"games":[{"game_id":"1","outcome":"waiting"}]})";
  const std::string damaged[] = {
      "",
      R"({"version":1,"games":[{"game_id":"1","outcome":"wait)",            // cut short
      R"({"games":[]})",                                                    // no version
      R"({"version":2,"games":[]})",                                        // another version
      R"([{"game_id":"1","outcome":"waiting"}])",                           // not an object
      R"({"version":1,"games":{"1":"waiting"}})",                          // games not a list
      R"({"version":1,"games":[{"game_id":"","outcome":"waiting"}]})",     // no game id
      R"({"version":1,"games":[{"game_id":"1","outcome":"lost"}]})",       // unknown outcome
      R"({"version":1,"games":[{"game_id":"1","outcome":"waiting","win":"yes"}]})",
      R"({"version":1,"games":[{"game_id":"1","outcome":"waiting","names":"Mihai"}]})",
      R"({"version":1,"games":[{"game_id":1,"outcome":"waiting"}]})",
      R"({"version":1,"games":[{"game_id":"1","outcome":"waiting"},{"game_id":"1","outcome":"ignored"}]})",
  };
  test::tempFolder dir;
  const std::string path = dir.file("sync-journal.json");
  ASSERT_TRUE(writeFileAtomic(path, good));
  EXPECT_EQ(loadJournal(path).Journal.Games.size(), 1u);
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes);
    ASSERT_TRUE(writeFileAtomic(path, bytes));
    const loadedJournal read = loadJournal(path);
    EXPECT_FALSE(read.Err);
    EXPECT_TRUE(read.SetAside);
    EXPECT_TRUE(read.Journal.Games.empty());
    EXPECT_EQ(read.Journal.Version, kJournalVersion);
    EXPECT_EQ(test::readWholeFile(path + ".damaged"), bytes);
    EXPECT_FALSE(test::readWholeFile(path));
  }
  // Too large to be ours: set aside unread.
  ASSERT_TRUE(writeFileAtomic(path, std::string(kJournalReadCap + 1, ' ')));
  EXPECT_TRUE(loadJournal(path).SetAside);
}

// The engine opens the journal as the worker does, and the start-up log says
// a damaged one was set aside.
TEST(SyncJournal, TheEngineLogsAJournalSetAside) {
  test::tempFolder dir;
  const std::string logPath = dir.file("startup.log");
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(logPath));
  engine e;
  e.journalPath = dir.file("sync-journal.json");
  ASSERT_TRUE(writeFileAtomic(e.journalPath, "{"));
  int told = 0;
  e.journalChanged = [&](const syncJournal& j) {
    ++told;
    EXPECT_TRUE(j.Games.empty());
  };
  e.openJournal();
  e.flushJournal();
  e.flushJournal();
  resetStartupLog();
  EXPECT_EQ(told, 1);  // the surface is shown the new journal once
  EXPECT_FALSE(test::readWholeFile(e.journalPath));  // nothing to write until a game is noted
  EXPECT_EQ(test::readWholeFile(e.journalPath + ".damaged"), "{");
  EXPECT_NE(test::readWholeFile(logPath).value_or("").find(
                "sync journal damaged; set aside as sync-journal.json.damaged, a new one started"),
            std::string::npos);
}

// "retry:" as the engine carries it out: a game the journal shows as
// ignored or waiting goes back to pending, never tried; nothing else in the
// state changes, and the next pass reads the roster afresh.
TEST(SyncJournal, RetryPutsAnIgnoredOrWaitingGameBackInPending) {
  test::tempFolder dir;
  engine e;
  e.journalPath = dir.file("sync-journal.json");
  e.now = [] { return fromUnixSeconds(1772913600); };
  e.state.Owner = "Ana";
  e.state.Ignored = {{"5", "signature"}, {"6", "signature"}};
  e.state.Pending = {{"7", 1772913000}, {"9", 1772913000}};
  e.state.Done = {{"8", 1772912000}, {"10", 1772912000}};
  e.state.Receipts = {{"8", "added"}, {"10", "added"}};
  e.state.Total = 2;
  noteGame(e.journal, entry("5", kOutcomeIgnored, "Nu ai jucat în acest meci."), 1, true);
  noteGame(e.journal, entry("7", kOutcomeWaiting, kGameNotFoundText), 2, false);
  noteGame(e.journal, entry("8", kOutcomeUploaded), 3, true);
  // Left behind by a crash after state.json was saved: the game is done.
  noteGame(e.journal, entry("10", kOutcomeWaiting, kNotTriedText), 4, false);
  const timePoint fetched = fromUnixSeconds(1772913500);
  e.configTime = fetched;

  struct retryCase {
    const char* id;
    bool accepted;
  };
  for (const retryCase& c : {retryCase{"4242", false}, retryCase{"", false}, retryCase{"8", false},
                             retryCase{"10", false}, retryCase{"6", false}}) {
    SCOPED_TRACE(c.id);
    const state before = e.state;
    const syncJournal journalBefore = e.journal;
    EXPECT_EQ(e.retry(c.id), c.accepted);
    EXPECT_EQ(e.state, before);
    EXPECT_EQ(e.journal, journalBefore);
    EXPECT_EQ(e.configTime, fetched);
  }

  state expected = e.state;
  expected.Ignored.erase("5");
  expected.Pending["5"] = 0;
  expected.Pending["7"] = 0;
  EXPECT_TRUE(e.retry("5"));
  EXPECT_TRUE(e.retry("7"));
  EXPECT_EQ(e.state, expected);
  EXPECT_EQ(e.configTime, timePoint{});
  for (const char* id : {"5", "7"}) {
    const journalEntry* shown = findGame(e.journal, id);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Outcome, kOutcomeWaiting);
    EXPECT_EQ(shown->Reason, kNotTriedText);
    EXPECT_EQ(shown->At, 1772913600);
  }
  EXPECT_EQ(e.journal.Games.front().GameID, "7");
}

// state.json first: while the state cannot be saved the journal is not
// written either, so it never shows what the file does not hold.
TEST(SyncJournal, WaitsUntilStateJsonHoldsWhatItShows) {
  test::tempFolder dir;
  engine e;
  e.path = dir.file("state.json");
  e.journalPath = dir.file("sync-journal.json");
  ASSERT_TRUE(createPrivateDirs(e.path));  // a folder in its place: saving the state fails
  e.state.Ignored = {{"5", "signature"}};
  noteGame(e.journal, entry("5", kOutcomeIgnored, "Nu ai jucat în acest meci."), 1, true);
  ASSERT_TRUE(e.retry("5"));
  EXPECT_FALSE(e.persist());
  ASSERT_TRUE(e.cycle());  // not paired: the pass only flushes the journal
  EXPECT_FALSE(test::readWholeFile(e.journalPath));

  std::filesystem::remove(e.path);
  ASSERT_TRUE(e.persist());
  ASSERT_TRUE(e.cycle());
  const auto written = journalFromBytes(readFile(e.journalPath).value_or(""));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->Games.front().Reason, kNotTriedText);
}

class countingPoster : public uiPoster {
 public:
  void post(unsigned) override { ++posted; }
  int posted = 0;
};

TEST(SyncJournal, TheUiThreadGetsTheNewest50AndTheCounts) {
  syncJournal j;
  for (int id = 1; id <= 60; ++id) {
    const std::string_view outcome = id % 3 == 0 ? kOutcomeUploaded : id % 3 == 1 ? kOutcomeIgnored : kOutcomeWaiting;
    noteGame(j, entry(std::to_string(id), outcome), id, false);
  }
  countingPoster poster;
  uiChannel ui(poster);
  const uiSnapshot before = ui.snapshot();
  ASSERT_NE(before.Journal, nullptr);
  EXPECT_TRUE(before.Journal->Newest.empty());
  EXPECT_NE(uiSnapshot{}.Journal, nullptr);  // as the surfaces' own snapshots start

  ui.setJournal(j);
  EXPECT_EQ(poster.posted, 1);
  const uiSnapshot a = ui.snapshot(), b = ui.snapshot();
  EXPECT_EQ(a.Journal, b.Journal);  // shared, not copied per snapshot
  ASSERT_EQ(a.Journal->Newest.size(), kJournalShown);
  EXPECT_EQ(a.Journal->Newest.front().GameID, "60");
  EXPECT_EQ(a.Journal->Newest.back().GameID, "11");
  EXPECT_EQ(a.Journal->Uploaded, 20);
  EXPECT_EQ(a.Journal->Ignored, 20);
  EXPECT_EQ(a.Journal->Waiting, 20);
  EXPECT_TRUE(before.Journal->Newest.empty());  // an earlier snapshot keeps what it had
}

}  // namespace
}  // namespace qv
