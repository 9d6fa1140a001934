// The sync journal as both faces show it: the outcome words and colours, the
// counts line on Profil, the rows' texts cut like every outside text, and
// "Reîncearcă", which asks the worker only for a game the journal shown holds.
#include "ui/journal_rows.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "base/time_format.h"
#include "support/recording_core.h"
#include "ui/text_caps.h"
#include "ui/ui_actions.h"

namespace qv {
namespace {

// Builds journal entries by hand and checks them at two levels. The first tests turn a journalView
// into rows and a counts line, and ask when the journal is visible at all. The later ones drive
// the actions through a recording core, then look at the ui state and at the calls it logged.
// Since that log keeps growing, it is cleared before each step whose calls are compared.
journalEntry entry(std::string id, std::string_view outcome, std::string reason = "") {
  journalEntry e;
  e.GameID = std::move(id);
  e.Outcome = std::string(outcome);
  e.Reason = std::move(reason);
  return e;
}

TEST(JournalRows, OutcomeWordsAndColours) {
  struct outcomeCase {
    std::string_view Outcome;
    journalTone Tone;
    std::string_view Word, Class;
    bool CanRetry;
  };
  // Only the first element names its type, which the rest of the braced list then takes on. The
  // last two outcomes are unknown texts: they look ignored but cannot be retried, so retry depends
  // on the stored outcome and not on the tone.
  for (const outcomeCase& c : {outcomeCase{kOutcomeUploaded, journalTone::sent, "trimis", "sent", false},
                               {kOutcomeWaiting, journalTone::waiting, "în așteptare", "waiting", true},
                               {kOutcomeIgnored, journalTone::ignored, "ignorat", "ignored", true},
                               {"", journalTone::ignored, "ignorat", "ignored", false},
                               {"Uploaded", journalTone::ignored, "ignorat", "ignored", false}}) {
    SCOPED_TRACE(std::string(c.Outcome));
    EXPECT_EQ(toneOf(c.Outcome), c.Tone);
    EXPECT_EQ(outcomeWord(c.Tone), c.Word);
    EXPECT_EQ(toneName(c.Tone), c.Class);
    journalView view;
    view.Newest = {entry("1", c.Outcome, "De ce.")};
    const auto rows = journalRows(view);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Outcome, c.Word);
    EXPECT_EQ(rows[0].Tone, c.Tone);
    EXPECT_EQ(rows[0].CanRetry, c.CanRetry);
    // A reason that is present is shown for every outcome, a sent one included. The fixed sentence
    // for sent games appears when the reason is empty.
    EXPECT_EQ(rows[0].Reason, "De ce.");
  }
}

TEST(JournalRows, TheCountsLine) {
  struct countsCase {
    int Uploaded, Ignored, Waiting;
    bool Entries;
    std::string Line;
  };
  // Only a count of 1 takes the singular: "1 trimis", but "0 trimise". The waiting part reads the
  // same for any number. With no counts and no entries, a sentence replaces the whole line.
  for (const countsCase& c : {countsCase{12, 2, 1, true, "12 trimise · 2 ignorate · 1 în așteptare"},
                              {1, 1, 0, true, "1 trimis · 1 ignorat · 0 în așteptare"},
                              {0, 0, 3, true, "0 trimise · 0 ignorate · 3 în așteptare"},
                              {0, 0, 0, false, "Niciun joc găsit încă."}}) {
    journalView view;
    view.Uploaded = c.Uploaded;
    view.Ignored = c.Ignored;
    view.Waiting = c.Waiting;
    if (c.Entries) view.Newest = {entry("1", kOutcomeUploaded)};
    EXPECT_EQ(journalCountsLine(view), c.Line);
  }
}

TEST(JournalRows, DatesReasonsAndCutTexts) {
  journalView view;
  journalEntry read = entry("7410876", kOutcomeUploaded);
  read.Champion = "Jinx";
  read.PlayedAt = 1'760'000'400;
  journalEntry unread = entry("7410120", kOutcomeWaiting, "Clientul nu găsește meciul.");
  // Both texts are plain ASCII, one byte a letter, so the cut can land exactly on the cap.
  journalEntry far = entry(std::string(kNameCap + 40, '9'), kOutcomeIgnored, std::string(kMessageCap + 5, 'r'));
  far.Champion = std::string(kNameCap - 1, 'C') + "\u0219";  // the cut would split the last letter
  far.PlayedAt = std::numeric_limits<std::int64_t>::max();
  view.Newest = {read, unread, far};
  const auto rows = journalRows(view);
  ASSERT_EQ(rows.size(), 3u);
  // The expected text comes from the same formatter, so no rendered date is fixed here.
  EXPECT_EQ(rows[0].When, formatDayMonthYearTime(fromUnixSeconds(1'760'000'400)));
  EXPECT_EQ(rows[0].Champion, "Jinx");
  EXPECT_EQ(rows[0].Reason, "Trimis pe site.");  // a sent game keeps no reason of its own
  EXPECT_EQ(rows[1].When, "—");                 // not read yet
  EXPECT_EQ(rows[1].Champion, "");
  EXPECT_EQ(rows[2].When, "—");                 // no game is played that late
  EXPECT_EQ(rows[2].GameID.size(), kNameCap);
  EXPECT_EQ(rows[2].Reason.size(), kMessageCap);
  // The last letter takes two bytes in UTF-8, which makes the name kNameCap + 1 bytes long.
  // Cutting at kNameCap would keep half of it, so the whole letter goes and the result is one byte
  // under the cap.
  EXPECT_EQ(rows[2].Champion, std::string(kNameCap - 1, 'C'));
}

TEST(JournalRows, ShownOnProfilWithAnAccountAndThePairingFieldAway) {
  dashboard paired{"Ana", "ana", "ana.lol", true};
  uiState ui;
  ui.currentTab = overlayTab::profile;
  ui.showPair = false;
  // An account and the right tab are not enough; the journal must also have been opened. From the
  // one state that shows it, each later check breaks a single condition and restores it before the
  // next.
  EXPECT_FALSE(journalShown(ui, paired));
  ui.journalOpen = true;
  EXPECT_TRUE(journalShown(ui, paired));
  EXPECT_FALSE(journalShown(ui, dashboard{}));
  ui.showPair = true;
  EXPECT_FALSE(journalShown(ui, paired));
  ui.showPair = false;
  ui.currentTab = overlayTab::last10;
  EXPECT_FALSE(journalShown(ui, paired));
}

TEST(JournalActions, OpenedFromProfilAndLeftByATab) {
  test::recordingCore host;
  uiState& ui = host.ui();
  // Without an account: the pairing field, as for "Istoricul meu".
  ui.showPair = false;
  openJournal(host.core);
  EXPECT_FALSE(ui.journalOpen);
  EXPECT_TRUE(ui.showPair);
  EXPECT_EQ(ui.currentTab, overlayTab::profile);
  // Drops what the refused opening logged, so the comparison below sees only the second one.
  host.clear();
  host.board() = {"Ana", "ana", "ana.lol", true};
  host.core.takeSnapshot();  // what the faces show from now on
  ui.showPair = false;
  ui.currentTab = overlayTab::profile;
  // Compared with its earlier value, because the steps above may already have moved the counter.
  const unsigned opened = ui.viewsOpened;
  openJournal(host.core);
  EXPECT_TRUE(ui.journalOpen);
  // Opened afresh: each face starts its rows from the first.
  EXPECT_EQ(ui.viewsOpened, opened + 1);
  EXPECT_EQ(host.calls, std::vector<std::string>{"surfacesChanged"});
  // Profil is already the current tab, yet choosing it again still closes the journal.
  openTab(host.core, overlayTab::profile);
  EXPECT_FALSE(ui.journalOpen);
  // Opened again first, otherwise the check after openPairingField would pass without proving
  // anything.
  openJournal(host.core);
  openPairingField(host.core);
  EXPECT_FALSE(ui.journalOpen);
}

TEST(JournalActions, RetryOnlyForAGameTheJournalShownHoldsIgnoredOrWaiting) {
  test::recordingCore host;
  auto view = std::make_shared<journalView>();
  view->Newest = {entry("7411002", kOutcomeWaiting), entry("7410876", kOutcomeUploaded),
                  entry("7410533", kOutcomeIgnored)};
  // Placed straight into the shown snapshot, which is where retryGame looks the game up.
  host.shown.Sync.Journal = view;
  struct retryCase {
    std::string ID;
    bool Queued;
  };
  // The last id is the first six digits of 7411002, so a match on part of an id would wrongly
  // queue it.
  for (const retryCase& c : {retryCase{"7411002", true},
                             {"7410533", true},
                             {"7410876", false},  // sent: nothing to try again
                             {"9999999", false},  // not in the journal shown
                             {"", false},
                             {"741100", false}}) {
    host.clear();
    EXPECT_EQ(retryGame(host.core, c.ID, "test"), c.Queued) << c.ID;
    // The return value and the log must agree: true goes with exactly one queued command carrying
    // the id, false with no call at all.
    EXPECT_EQ(host.calls, c.Queued ? std::vector<std::string>{"enqueue retry:" + c.ID} : std::vector<std::string>{})
        << c.ID;
  }
}

}  // namespace
}  // namespace qv
