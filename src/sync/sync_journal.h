// The sync journal: what became of every game the sync pass found and why,
// newest change first, kept in sync-journal.json beside state.json.
//
// It is a window, never a source of truth: state.json decides what is sent
// and is always written first. A journal that cannot be written is skipped
// (the pass goes on), one that cannot be read is set aside and a new one
// started; a crash at any moment leaves it either as it was or as it became.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "sync/match.h"

namespace qv {

inline constexpr const char* kJournalFileName = "sync-journal.json";
// A journal that cannot be read is moved to its name with this appended.
inline constexpr const char* kJournalDamagedSuffix = ".damaged";
inline constexpr int kJournalVersion = 1;
// The oldest entries are dropped beyond this many.
inline constexpr std::size_t kJournalLimit = 200;
// The newest entries the UI thread gets a copy of.
inline constexpr std::size_t kJournalShown = 50;
// No journal of 200 entries comes near this.
inline constexpr std::size_t kJournalReadCap = 4u << 20;

// Outcomes as the file writes them.
inline constexpr std::string_view kOutcomeUploaded = "uploaded";
inline constexpr std::string_view kOutcomeIgnored = "ignored";
inline constexpr std::string_view kOutcomeWaiting = "waiting";

// Reasons that no normalization gives.
inline constexpr const char* kNotTriedText = "Nu a fost verificat încă.";
inline constexpr const char* kLiveGameText = "Meciul este în desfășurare; îl verific după ce se termină.";
inline constexpr const char* kGameNotFoundText = "Clientul League nu găsește meciul (404); reîncerc automat.";

struct journalEntry {
  std::string GameID;
  std::string Outcome;             // kOutcomeUploaded, kOutcomeIgnored or kOutcomeWaiting
  std::string Reason;              // why it is ignored or waits; empty once uploaded
  std::vector<std::string> Names;  // the players outside the roster the reason is about
  std::string Receipt;             // the site's first verdict for an uploaded game
  std::string Champion;            // the user's, once the game was read
  bool Win = false;
  std::int64_t PlayedAt = 0;       // the game's creation, Unix seconds; 0 until read
  std::int64_t At = 0;             // Unix seconds of the entry's last change

  static constexpr auto jsonFields() {
    return std::tuple{
        jsonField("game_id", &journalEntry::GameID),     jsonField("outcome", &journalEntry::Outcome),
        jsonField("reason", &journalEntry::Reason),      jsonField("names", &journalEntry::Names),
        jsonField("receipt", &journalEntry::Receipt),    jsonField("champion", &journalEntry::Champion),
        jsonField("win", &journalEntry::Win),            jsonField("played_at", &journalEntry::PlayedAt),
        jsonField("at", &journalEntry::At),
    };
  }
  bool operator==(const journalEntry&) const = default;
};

struct syncJournal {
  int Version = kJournalVersion;
  std::vector<journalEntry> Games;  // one per game id, newest change first

  static constexpr auto jsonFields() {
    return std::tuple{jsonField("version", &syncJournal::Version), jsonField("games", &syncJournal::Games)};
  }
  bool operator==(const syncJournal&) const = default;
};

// The sentence that tells why normalize set a game aside or keeps it waiting
// ("" for a counted game). Outsiders are named.
std::string reasonOf(const gameReading& reading);

// The entry normalize's reading makes for a game that did not count, with
// the user's side of it.
journalEntry entryOf(const std::string& id, std::string_view outcome, const gameReading& reading);

// What became of a game, as a pass learns it.
struct journalNote {
  journalEntry Entry;    // its At is set from At below
  std::int64_t At = 0;   // Unix seconds of the note
  bool Read = false;     // the note comes from reading the game now
};

// Records the notes of a pass, in the order they were made: each becomes the
// game's entry and the newest change. A note that does not read the game
// keeps the champion, result and creation time an earlier reading gave. A
// note that changes nothing leaves the entry (and its time) as it was.
// Beyond kJournalLimit entries the oldest are dropped. True when anything
// changed. (One pass, one merge: the entries move once, not once per note.)
bool noteGames(syncJournal& journal, std::vector<journalNote> notes);
// The same for one note.
bool noteGame(syncJournal& journal, journalEntry next, std::int64_t at, bool read);

// The entry for a game id, or nullptr.
const journalEntry* findGame(const syncJournal& journal, std::string_view id);

// What the UI thread gets: the newest entries and how many of each outcome
// the journal holds.
struct journalView {
  std::vector<journalEntry> Newest;  // at most kJournalShown, newest first
  int Uploaded = 0;
  int Ignored = 0;
  int Waiting = 0;
  bool operator==(const journalView&) const = default;
};
journalView viewOf(const syncJournal& journal);

// The journal a file holds, or nothing when it is not one: not JSON, another
// version, or another shape (an entry without a game id, an unknown outcome,
// a value of the wrong type).
std::optional<syncJournal> journalFromBytes(std::string_view bytes);

struct loadedJournal {
  syncJournal Journal;          // always usable: empty when nothing could be read
  bool SetAside = false;        // a damaged file was moved to its name + kJournalDamagedSuffix
  std::optional<error> Err;     // the file could not be read, or not be set aside
};

// Reads the journal. A missing file gives an empty journal. A damaged one is
// renamed aside (replacing an older one set aside) and an empty journal
// starts; the next save writes a new file.
loadedJournal loadJournal(const std::string& path);

// Writes the journal whole, as state.json is written (to "<path>.tmp", then
// moved over path). beforeReplace is for tests: it runs between the two steps.
[[nodiscard]] result<void> saveJournal(const std::string& path, const syncJournal& journal,
                                       const std::function<void()>& beforeReplace = {});

}  // namespace qv
