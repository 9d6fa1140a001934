// Tab 4 ("Profil"): the user's name and how the account is linked, the two
// ratings from the leaderboard, the sync journal's counts with the button
// that opens its view, and the Sync action. While the pairing field is
// offered, its controls stand where the ratings and the journal would be.
#include <algorithm>

#include "base/text.h"
#include "panel/theme.h"
#include "panel/views.h"
#include "ui/text_caps.h"

namespace qv {

void drawProfileView(painter& p, const uiState& ui, const panelScene& scene) {
  const dashboard& d = scene.shown().Sync.Dashboard;
  const bool pairing = !d.Connected || ui.showPair;
  p.overlayTextAt(d.Owner.empty() ? "Profilul tău" : clipped(d.Owner, kNameCap), kProfileName, palette.Accent,
                  fontId::small, align::left);
  p.overlayTextAt(pairing ? "Scrie /sync în Discord și introdu codul aici."
                          : "@" + std::string(clipped(d.Discord, kNameCap)) + " · conectat",
                  kProfileLink, palette.Secondary, fontId::small, align::left);
  if (!pairing) {
    if (const auto mine = userRow(scene.shown().Content.Players, d)) {
      p.overlayTextAt(stringPrintf("Last 10   %.2f     ·     Overall   %.2f", mine->Rating10, mine->Rating100),
                      kProfileRatings, palette.Primary, fontId::small, align::left);
    }
    p.overlayTextAt(journalCountsLine(*scene.shown().Sync.Journal), kJournalCounts, palette.Secondary, fontId::small,
                    align::left);
    p.overlayTextAt(std::string(kJournalButton) + " ›", kJournalButtonText, palette.Accent, fontId::small,
                    align::right);
  }
  compactFooter(p, scene.View, pairing ? clipped(scene.shown().Sync.StatusText, kMessageCap) : "Schimbă contul", 0, 1);
  p.overlayTextAt("Sync", kSyncText, palette.Accent, fontId::small, align::left);
}

}  // namespace qv
