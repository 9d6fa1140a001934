/*
 * Keeps the record of what became of each game and turns it into what the file and the UI need. A
 * reading becomes an entry through entryOf, noteGames merges the entries of a pass into the
 * journal, and viewOf copies out the newest with counts. The rest relies on two rules that
 * noteGames keeps and journalFromBytes partly checks: one entry per game id, and newest change
 * first. Loading moves a damaged file aside, while saving replaces the file whole.
 */
#include "sync/sync_journal.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/files.h"

namespace qv {

namespace {

// The comparison is exact, so a file with "Uploaded" is rejected by journalFromBytes.
bool knownOutcome(std::string_view outcome) {
  return outcome == kOutcomeUploaded || outcome == kOutcomeIgnored || outcome == kOutcomeWaiting;
}

std::string joinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

// A Cause that matches no case gives an empty reason, as a counted game does.
std::string reasonOf(const gameReading& reading) {
  switch (reading.Cause) {
    case gameCause::counted:
      return {};
    case gameCause::notCustom:
      return "Nu este un meci personalizat.";
    case gameCause::outsiders:
      // The singular wording is for exactly one outsider; two give "A, B" after the plural one.
      return (reading.Outsiders.size() == 1 ? "Jucător din afara comunității: " : "Jucători din afara comunității: ") +
             joinNames(reading.Outsiders) + ".";
    case gameCause::ownerAbsent:
      return "Nu ai jucat în acest meci.";
    case gameCause::badHeader:
      return "Datele meciului (id, dată sau durată) nu sunt încă valide; reîncerc automat.";
    case gameCause::notOver:
      return "Meciul nu s-a terminat încă; reîncerc automat.";
    case gameCause::playerCount:
      return "Lista jucătorilor este incompletă; reîncerc automat.";
    case gameCause::nameless:
      return "Un jucător nu are nume în datele meciului; reîncerc automat.";
    case gameCause::duplicateName:
      return "Doi jucători au același nume din lista comunității; reîncerc automat.";
    case gameCause::teamsOrResults:
      return "Lipsesc echipele sau rezultatele meciului; reîncerc automat.";
    case gameCause::championsMissing:
      return errChampionsMissing.text;
  }
  return {};
}

// Receipt stays empty and At stays 0 here; noteGames sets At when it records the entry.
journalEntry entryOf(const std::string& id, std::string_view outcome, const gameReading& reading) {
  journalEntry e;
  e.GameID = id;
  e.Outcome = outcome;
  e.Reason = reasonOf(reading);
  if (reading.Cause == gameCause::outsiders) e.Names = reading.Outsiders;
  e.Champion = reading.Champion;
  e.Win = reading.Win;
  e.PlayedAt = reading.PlayedAt;
  return e;
}

// Merges through pointers and ranks, so entries stay put until the end. Held games A and B start
// at -1 and -2; a change to B takes rank 1 and a new game C rank 2, which sorts to C, B, A. The
// function is the only place here that reorders the journal.
bool noteGames(syncJournal& journal, std::vector<journalNote> notes) {
  auto& games = journal.Games;
  // Every entry gets a rank, newest highest: those held keep their order
  // below 0, each change takes the next rank above. One sort at the end.
  struct slot {
    journalEntry* Entry;
    std::int64_t Rank;
  };
  std::vector<slot> slots;
  // Room for the worst case, in which every note brings a new game.
  slots.reserve(games.size() + notes.size());
  std::unordered_map<std::string, std::size_t> slotOf;
  slotOf.reserve(games.size() + notes.size());
  for (std::size_t i = 0; i < games.size(); ++i) {
    slots.push_back({&games[i], -static_cast<std::int64_t>(i) - 1});
    slotOf.emplace(games[i].GameID, i);
  }
  std::vector<journalEntry> added;
  added.reserve(notes.size());  // never reallocated: slots point into it
  std::int64_t rank = 0;
  for (journalNote& note : notes) {
    journalEntry& next = note.Entry;
    if (auto found = slotOf.find(next.GameID); found != slotOf.end()) {
      slot& held = slots[found->second];
      // Only these three fields carry over from the held entry; Reason, Names and Receipt are
      // those of the note, even when empty.
      if (!note.Read) {
        next.Champion = held.Entry->Champion;
        next.Win = held.Entry->Win;
        next.PlayedAt = held.Entry->PlayedAt;
      }
      // Takes the held time first so that the comparison ignores At. Otherwise a note that repeats
      // what is known would count as a change on every pass.
      next.At = held.Entry->At;
      if (next == *held.Entry) continue;
      next.At = note.At;
      *held.Entry = std::move(next);
      // Two changes to one game in a pass leave one entry, placed by the later change.
      held.Rank = ++rank;
    } else {
      next.At = note.At;
      added.push_back(std::move(next));
      slots.push_back({&added.back(), ++rank});
      // Registers the new game so that a later note in the same pass finds it instead of adding a
      // second entry.
      slotOf.emplace(added.back().GameID, slots.size() - 1);
    }
  }
  // No rank was handed out, so nothing in the journal was written and the caller can skip saving.
  if (rank == 0) return false;
  std::sort(slots.begin(), slots.end(), [](const slot& a, const slot& b) { return a.Rank > b.Rank; });
  std::vector<journalEntry> merged;
  merged.reserve(std::min(slots.size(), kJournalLimit));
  for (const slot& s : slots) {
    // The lowest ranks fall off: with 200 held entries and one new game, the entry at rank -200 is
    // dropped.
    if (merged.size() == kJournalLimit) break;
    merged.push_back(std::move(*s.Entry));
  }
  games = std::move(merged);
  return true;
}

bool noteGame(syncJournal& journal, journalEntry next, std::int64_t at, bool read) {
  std::vector<journalNote> one;
  one.push_back({std::move(next), at, read});
  return noteGames(journal, std::move(one));
}

// The pointer leads into journal.Games and is invalid once noteGames reports a change.
const journalEntry* findGame(const syncJournal& journal, std::string_view id) {
  for (const auto& e : journal.Games) {
    if (e.GameID == id) return &e;
  }
  return nullptr;
}

journalView viewOf(const syncJournal& journal) {
  journalView view;
  const std::size_t shown = std::min(journal.Games.size(), kJournalShown);
  view.Newest.assign(journal.Games.begin(), journal.Games.begin() + static_cast<std::ptrdiff_t>(shown));
  // Counts run over the whole journal, so they can add up to more than the entries in Newest.
  for (const auto& e : journal.Games) {
    if (e.Outcome == kOutcomeUploaded) ++view.Uploaded;
    if (e.Outcome == kOutcomeIgnored) ++view.Ignored;
    if (e.Outcome == kOutcomeWaiting) ++view.Waiting;
  }
  return view;
}

std::optional<syncJournal> journalFromBytes(std::string_view bytes) {
  syncJournal journal;
  journal.Version = 0;  // a file without a version is not ours
  if (!decodeJson(bytes, journal)) return std::nullopt;
  if (journal.Version != kJournalVersion) return std::nullopt;
  // The views point into the entries' own strings, so Games must not change while the set is in
  // use; the trimming comes after the loop.
  std::unordered_set<std::string_view> ids;
  for (const auto& e : journal.Games) {
    // One bad entry or a repeated game id rejects the whole file, since noteGames expects one
    // entry per game.
    if (e.GameID.empty() || !knownOutcome(e.Outcome) || !ids.insert(e.GameID).second) return std::nullopt;
  }
  if (journal.Games.size() > kJournalLimit) journal.Games.resize(kJournalLimit);
  return journal;
}

loadedJournal loadJournal(const std::string& path) {
  loadedJournal out;
  auto bytes = readFile(path, kJournalReadCap);
  if (!bytes) {
    if (bytes.error().is(errFileMissing)) return out;
    // A file above the read cap is treated as damaged and set aside. Other read errors leave the
    // file where it is and are reported.
    if (!bytes.error().is(errFileTooLarge)) {
      out.Err = bytes.error();
      return out;
    }
  } else if (auto journal = journalFromBytes(*bytes)) {
    out.Journal = std::move(*journal);
    return out;
  }
  // Damaged: kept for whoever wants to look, out of the way of the new one.
  if (auto moved = replaceFile(path, path + kJournalDamagedSuffix); !moved) {
    // The caller still gets an empty journal, but the damaged file remains under its own name.
    out.Err = moved.error();
  } else {
    out.SetAside = true;
  }
  return out;
}

result<void> saveJournal(const std::string& path, const syncJournal& journal,
                         const std::function<void()>& beforeReplace) {
  auto bytes = encodeJson(journal);
  if (!bytes) return fail(bytes.error());
  if (auto made = createPrivateDirs(parentPath(path)); !made) return made;
  return writeFileAtomic(path, *bytes, beforeReplace);
}

}  // namespace qv
