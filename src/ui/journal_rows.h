// The sync journal as both faces show it: the words for each outcome and the
// colour they are shown in, the date line, the counts line on Profil, and
// whether the journal's view is the one shown. The panel draws these and the
// page's state carries them, so the two say the same thing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sync/ui_channel.h"
#include "ui/ui_state.h"

namespace qv {

inline constexpr const char* kJournalTitle = "Jurnal de sincronizare";
// The button on Profil that opens the view.
inline constexpr const char* kJournalButton = "Jurnal";
// What an empty journal says, on Profil and in its view.
inline constexpr const char* kJournalEmptyText = "Niciun joc găsit încă.";
inline constexpr const char* kRetryLabel = "Reîncearcă";
// The date of a game the pass has not read yet.
inline constexpr const char* kUnknownDateText = "—";

// An outcome's colour: green for sent, amber for waiting, grey for ignored.
// Anything the file may hold besides these two is shown as ignored.
enum class journalTone { sent, waiting, ignored };
journalTone toneOf(std::string_view outcome);
// "trimis", "în așteptare", "ignorat".
std::string_view outcomeWord(journalTone tone);
// The colour's name as the page's class takes it: "sent", "waiting", "ignored".
std::string_view toneName(journalTone tone);

// One entry as both faces show it, its texts cut with the caps in
// text_caps.h (they come from the League client and the site).
struct journalRow {
  std::string GameID;
  std::string When;      // "07.03.2026 21:05" in local time, kUnknownDateText before the game was read
  std::string Champion;  // the user's; empty before the game was read
  journalTone Tone = journalTone::ignored;
  std::string Outcome;   // outcomeWord(Tone)
  std::string Reason;    // why it was set aside or waits; for a sent game, that it was sent
  bool CanRetry = false; // ignored or waiting: "Reîncearcă" offered
};
std::vector<journalRow> journalRows(const journalView& view);

// "12 trimise · 2 ignorate · 1 în așteptare" (one of a kind is "1 trimis",
// "1 ignorat"), or kJournalEmptyText for a journal without a game.
std::string journalCountsLine(const journalView& view);

// Whether the state puts the journal's view over Profil: opened from
// Profil, the pairing field put away (else Profil is what it was).
bool journalCoversProfil(const uiState& ui);
// Whether Profil shows the journal's view: as above, with an account. A
// dashboard without one puts the pairing field out when it is applied, so
// what covers Profil can be told from the state alone (the web note's rule).
bool journalShown(const uiState& ui, const dashboard& d);

}  // namespace qv
