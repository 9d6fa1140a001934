// Profil's sync journal: five games a page with their date, champion and
// outcome in its colour, "Reîncearcă" on a game that can be tried again, and
// the reason of the row under the pointer in the hint line (of the row
// picked last in the footer, while the pointer is elsewhere).
#include <algorithm>

#include "base/text.h"
#include "panel/theme.h"
#include "panel/views.h"
#include "ui/journal_rows.h"

namespace qv {

std::uint32_t toneColour(journalTone tone) {
  switch (tone) {
    case journalTone::sent: return palette.JournalSent;
    case journalTone::waiting: return palette.JournalWaiting;
    case journalTone::ignored: return palette.JournalIgnored;
  }
  return palette.JournalIgnored;
}

void drawJournalView(painter& p, const uiState& /*ui*/, const panelScene& scene) {
  const panelView& view = scene.View;
  const std::vector<journalRow> rows = journalRows(*scene.shown().Sync.Journal);
  const int count = static_cast<int>(rows.size());
  const int pages = pageCount(count);
  const int page = within(view.PageIndex, pages);
  if (rows.empty()) {
    p.overlayTextAt(kJournalEmptyText, 12, 76, 296, 16, palette.Secondary, fontId::small, align::left);
    compactFooter(p, view, kJournalTitle, 0, 1);
    return;
  }

  const int first = kRowsPerPage * page;
  const int hovered = view.JournalHover >= 0 && first + view.JournalHover < count ? first + view.JournalHover : -1;
  int picked = -1;
  for (int i = first; i < std::min(first + kRowsPerPage, count); ++i) {
    const journalRow& row = rows[i];
    const int y = kJournalTop + kJournalPitch * (i - first);
    if (row.GameID == view.JournalSelected) picked = i;
    if (i == hovered || i == picked) p.fill(8, y, 312, y + kJournalPitch, palette.RowMark);
    p.overlayTextAt(row.When, kJournalWhen.X, y, kJournalWhen.Width, kJournalPitch, palette.Secondary,
                    fontId::small, align::left);
    p.overlayTextAt(row.Champion, kJournalChampion.X, y, kJournalChampion.Width, kJournalPitch, palette.Primary,
                    fontId::small, align::left);
    p.overlayTextAt(row.Outcome, kJournalOutcome.X, y, kJournalOutcome.Width, kJournalPitch, toneColour(row.Tone),
                    fontId::small, align::left);
    if (row.CanRetry) {
      p.overlayTextAt(kRetryLabel, kJournalRetry.X, y, kJournalRetry.Width, kJournalPitch, palette.Accent,
                      fontId::small, align::right);
    }
  }
  if (picked < 0) {
    const auto it = std::ranges::find(rows, view.JournalSelected, &journalRow::GameID);
    if (!view.JournalSelected.empty() && it != rows.end()) picked = static_cast<int>(it - rows.begin());
  }

  // The picked row's reason stands in the footer while the pointer is
  // elsewhere; the arrows stay beside it.
  const std::string footer = picked >= 0 ? rows[picked].Reason
                                         : stringPrintf("%s · %d/%d", kJournalTitle, page + 1, pages);
  compactFooter(p, view, footer, page, pages);
  if (hovered >= 0) {
    // The row under the pointer: its reason in the hint line, over the footer.
    p.fill(kHintBand, palette.Strip);
    p.overlayTextAt(rows[hovered].Reason, kHintText, palette.Secondary, fontId::small, align::left);
  }
}

}  // namespace qv
