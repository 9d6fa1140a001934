#include "ui/journal_rows.h"

#include <cstdint>

#include "base/text.h"
#include "base/time_format.h"
#include "ui/text_caps.h"

namespace qv {

namespace {

// The reason under a game that was sent: the journal keeps none.
constexpr const char* kSentText = "Trimis pe site.";
// Creation times past this (the year 2255) are not a game's: the clock's
// nanoseconds would overflow on the way to a date.
constexpr std::int64_t kLatestPlayedAt = 9'000'000'000;

// "1 trimis", "12 trimise".
std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

journalTone toneOf(std::string_view outcome) {
  if (outcome == kOutcomeUploaded) return journalTone::sent;
  if (outcome == kOutcomeWaiting) return journalTone::waiting;
  return journalTone::ignored;
}

std::string_view outcomeWord(journalTone tone) {
  switch (tone) {
    case journalTone::sent: return "trimis";
    case journalTone::waiting: return "în așteptare";
    case journalTone::ignored: return "ignorat";
  }
  return "ignorat";
}

std::string_view toneName(journalTone tone) {
  switch (tone) {
    case journalTone::sent: return "sent";
    case journalTone::waiting: return "waiting";
    case journalTone::ignored: return "ignored";
  }
  return "ignored";
}

std::vector<journalRow> journalRows(const journalView& view) {
  std::vector<journalRow> rows;
  rows.reserve(view.Newest.size());
  for (const journalEntry& e : view.Newest) {
    journalRow row;
    row.GameID = clipped(e.GameID, kNameCap);
    row.When = e.PlayedAt > 0 && e.PlayedAt < kLatestPlayedAt ? formatDayMonthYearTime(fromUnixSeconds(e.PlayedAt)) : kUnknownDateText;
    row.Champion = clipped(e.Champion, kNameCap);
    row.Tone = toneOf(e.Outcome);
    row.Outcome = outcomeWord(row.Tone);
    row.Reason = row.Tone == journalTone::sent && e.Reason.empty() ? kSentText : clipped(e.Reason, kMessageCap);
    // Only a game the worker can put back: it refuses a sent one.
    row.CanRetry = e.Outcome == kOutcomeIgnored || e.Outcome == kOutcomeWaiting;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string journalCountsLine(const journalView& view) {
  if (view.Uploaded == 0 && view.Ignored == 0 && view.Waiting == 0 && view.Newest.empty()) return kJournalEmptyText;
  return counted(view.Uploaded, "trimis", "trimise") + " · " + counted(view.Ignored, "ignorat", "ignorate") + " · " +
         std::to_string(view.Waiting) + " în așteptare";
}

bool journalCoversProfil(const uiState& ui) {
  return ui.journalOpen && ui.currentTab == overlayTab::profile && !ui.showPair;
}

bool journalShown(const uiState& ui, const dashboard& d) { return journalCoversProfil(ui) && d.Connected; }

}  // namespace qv
