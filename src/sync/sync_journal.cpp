#include "sync/sync_journal.h"

#include <algorithm>

#include "base/files.h"

namespace qv {

namespace {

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

std::string reasonOf(const gameReading& reading) {
  switch (reading.Cause) {
    case gameCause::counted:
      return {};
    case gameCause::notCustom:
      return "Nu este un meci personalizat.";
    case gameCause::outsiders:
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

bool noteGame(syncJournal& journal, journalEntry next, std::int64_t at, bool read) {
  auto& games = journal.Games;
  auto found = std::find_if(games.begin(), games.end(), [&](const journalEntry& e) { return e.GameID == next.GameID; });
  if (found != games.end()) {
    if (!read) {
      next.Champion = found->Champion;
      next.Win = found->Win;
      next.PlayedAt = found->PlayedAt;
    }
    next.At = found->At;
    if (next == *found) return false;
    games.erase(found);
  }
  next.At = at;
  games.insert(games.begin(), std::move(next));
  if (games.size() > kJournalLimit) games.resize(kJournalLimit);
  return true;
}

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
  for (const auto& e : journal.Games) {
    if (e.GameID.empty() || !knownOutcome(e.Outcome)) return std::nullopt;
  }
  if (journal.Games.size() > kJournalLimit) journal.Games.resize(kJournalLimit);
  return journal;
}

loadedJournal loadJournal(const std::string& path) {
  loadedJournal out;
  auto bytes = readFile(path, kJournalReadCap);
  if (!bytes) {
    if (bytes.error().is(errFileMissing)) return out;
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
