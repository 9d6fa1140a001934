#include "sync/engine.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/log.h"

namespace qv {

result<void> engine::persist() {
  auto bytes = encodeState(state);
  if (!bytes) {
    stateUnsaved_ = true;
    return fail(bytes.error());
  }
  // A pass saves after each step that may change the state; most steps of a
  // quiet pass change nothing, and the file already holds exactly these bytes.
  auto digest = sha256Hex(*bytes);
  if (!digest || *digest != savedDigest_) {
    if (auto saved = saveStateBytes(path, *bytes); !saved) {
      stateUnsaved_ = true;
      return saved;
    }
    savedDigest_ = digest ? std::move(*digest) : std::string();
  }
  stateUnsaved_ = false;
  notify();
  return {};
}

void engine::notify() {
  if (changed) changed(state, !token.empty());
}

void engine::openJournal() {
  if (journalPath.empty()) return;
  loadedJournal loaded = loadJournal(journalPath);
  journal = std::move(loaded.Journal);
  if (loaded.SetAside) {
    startupLog().logf("sync journal damaged; set aside as %s%s, a new one started", kJournalFileName,
                      kJournalDamagedSuffix);
  } else if (loaded.Err) {
    startupLog().logf("sync journal unreadable (%s); a new one started", loaded.Err->text().c_str());
  }
  journalUnpublished_ = true;  // the surface has not seen it yet
}

void engine::note(journalEntry entry, bool read) {
  if (journalPath.empty()) return;
  notes_.push_back({std::move(entry), unixSeconds(now()), read});
}

void engine::applyNotes() {
  if (notes_.empty()) return;
  if (noteGames(journal, std::move(notes_))) {
    journalUnsaved_ = true;
    journalUnpublished_ = true;
  }
  notes_.clear();
}

void engine::noteWaiting(const std::string& id, std::string reason) {
  journalEntry e;
  e.GameID = id;
  e.Outcome = kOutcomeWaiting;
  e.Reason = std::move(reason);
  note(std::move(e));
}

void engine::flushJournal() {
  applyNotes();
  if (journalFlushed_) return;
  journalFlushed_ = true;
  if (journalUnpublished_) {
    journalUnpublished_ = false;
    if (journalChanged) journalChanged(journal);
  }
  if (!journalUnsaved_ || stateUnsaved_) return;
  if (auto saved = saveJournal(journalPath, journal); !saved) {
    if (!journalFailing_) {
      startupLog().logf("sync journal not written (%s); passes go on without it", saved.error().text().c_str());
    }
    journalFailing_ = true;
    return;
  }
  journalUnsaved_ = false;
  journalFailing_ = false;
}

bool engine::retry(const std::string& id) {
  const journalEntry* shown = findGame(journal, id);
  if (shown == nullptr || shown->Outcome == kOutcomeUploaded) return false;
  if (auto done = state.Done.find(id); done != state.Done.end() && done->second != 0) return false;
  state.Ignored.erase(id);
  state.Pending[id] = 0;
  // Most games come back because the roster changed: read it again now
  // rather than within five minutes.
  configTime = {};
  noteWaiting(id, kNotTriedText);
  applyNotes();
  return true;
}

}  // namespace qv
