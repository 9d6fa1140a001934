// The sync engine: the paired account, the stored state and the caches of the
// running program. Only the sync worker touches it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/http.h"
#include "base/log.h"
#include "base/time_format.h"
#include "site/site_client.h"
#include "sync/league_client.h"
#include "sync/match.h"
#include "sync/remote_config.h"
#include "sync/site_replies.h"
#include "sync/state.h"
#include "sync/sync_journal.h"

namespace qv {

inline constexpr const char* kNotPairedText = "Introdu un cod generat cu /sync în Discord.";
inline constexpr const char* kWaitingForLeagueText = "Aștept să deschizi League of Legends.";
inline constexpr const char* kCheckingHistoryText = "Verific istoricul meciurilor…";
inline constexpr const char* kUpToDateText = "La zi\r\nIstoricul verificat este sincronizat cu site-ul.";

QV_FIXED_ERROR(errSummonerUnknown, "Aștept identificarea contului în clientul League.");
QV_FIXED_ERROR(errOtherLeagueAccount, "Contul League deschis diferă de cel asociat contului Discord.");
QV_FIXED_ERROR(errIdentityUnconfirmed, "Serverul nu a confirmat asocierea contului League.");

// At most this many games are fetched from the League client in one pass.
inline constexpr int kFetchesPerPass = 20;
// Games per history page; a deep scan reads this many pages.
inline constexpr int kHistoryPageSize = 20;
inline constexpr int kDeepScanPages = 5;
// Beyond these sizes the ignored set is forgotten and old done games pruned.
inline constexpr std::size_t kIgnoredLimit = 2000;
inline constexpr std::size_t kDoneLimit = 5000;

// The key under which ineligible games are remembered: SHA-256 of the sorted
// roster joined with NUL, followed by the owner's name key.
[[nodiscard]] result<std::string> rosterSignature(const remoteConfig& config);

// The order in which pending games are tried: oldest attempt first, equal
// attempts by numeric id.
std::vector<std::string> pendingOrder(const std::map<std::string, std::int64_t>& pending);

QV_FIXED_ERROR(errPairCode, "Cod invalid sau expirat. Generează unul nou cu /sync.");
QV_FIXED_ERROR(errPairReply, "Răspuns de conectare invalid.");
QV_FIXED_ERROR(errPairProtect, "Windows nu a putut proteja cheia de conectare.");

// Site tokens are exactly this long.
inline constexpr std::size_t kTokenSize = 64;

struct engine {
  // The League identity last confirmed to the site (puuid, NUL, name, '#',
  // tag); empty after start and after pairing.
  std::string identitySignature;
  std::stop_token ctx;       // every request of the engine is bound to it
  std::string path;          // state.json
  std::string token;         // in memory only; empty = not paired or refused
  std::string endpoint;      // site origin, no trailing slash
  ::qv::state state;         // its four maps are never null
  httpClient http = cloudClient();
  remoteConfig config;
  // The aliases of the last configuration reply alone; config.Aliases also
  // holds those of the reply before it (see refreshConfig).
  std::map<std::string, std::string> lastAliases;
  timePoint configTime{};    // zero: fetch on the next pass
  timePoint historyTime{};   // zero: deep history scan on the next pass
  std::map<std::int64_t, std::string> champions;
  leagueDiscovery discover = noLeagueDiscovery;
  std::function<void(const std::string&)> status;
  std::function<void(const ::qv::state&, bool connected)> changed;  // may be empty
  wallClock now = systemClock();
  // The League client's certificates refused and logged since it was last
  // trusted: a refusal is logged when the certificate is new, not on every
  // pass, nor each time a peer switches back to one already named, and a
  // peer that presents a new one each time gets a few lines an hour.
  logRepeatLimit refusedCertificates{"refused League client certificates"};
  // sync-journal.json; empty: no journal is kept (nothing noted, nothing written).
  std::string journalPath;
  syncJournal journal;
  // Told the journal at the end of a pass that changed it. May be absent.
  std::function<void(const syncJournal&)> journalChanged;

  // One sync pass; an error ends it and becomes the status line.
  [[nodiscard]] result<void> cycle();
  // Exchanges a one-time code for the token and stores it.
  [[nodiscard]] result<void> pair(const std::string& code);
  // Saves the state and, on success, tells the surface.
  [[nodiscard]] result<void> persist();
  // Tells the surface the state and whether a token is held.
  void notify();
  // Sends one game to the site and, on a clear confirmation, marks it done.
  [[nodiscard]] result<void> upload(const Match& match);

  // Reads the journal at journalPath; a damaged one is set aside (logged).
  void openJournal();
  // Writes the journal when a note changed it and state.json holds the
  // state: at most once per pass (cycle), at its end. A failure is logged and
  // the write tried again after the next pass; it never fails the pass.
  void flushJournal();
  // Puts a game the journal shows as ignored or waiting back in pending,
  // never tried, and has the next pass fetch the roster afresh. False (and
  // nothing changed) for a game the journal does not hold that way, or one
  // already done.
  bool retry(const std::string& id);

 private:
  void report(const std::string& text) {
    if (status) status(text);
  }
  // Pass steps that need no League client.
  [[nodiscard]] result<void> refreshConfig();
  // The rest of the pass, from finding the League client on.
  [[nodiscard]] result<void> leaguePass();
  [[nodiscard]] result<void> leaguePassWith(const leagueClient& client);
  void noteCertificate(const result<void>& outcome);
  [[nodiscard]] result<void> scanHistory(const leagueClient& client, const std::string& puuid, const std::string& signature);
  [[nodiscard]] result<void> syncPending(const leagueClient& client, const std::string& liveGameID,
                                   const std::string& signature);
  void prune();

  // Notes what became of a game (when a journal is kept); the notes of a
  // pass go into the journal together, when it is flushed.
  void note(journalEntry entry, bool read = false);
  void noteWaiting(const std::string& id, std::string reason);
  void applyNotes();

  // SHA-256 of what this engine last wrote to path; empty before the first save.
  std::string savedDigest_;
  // The last save of state.json failed: the journal waits until one succeeds,
  // so it never shows what the file does not hold.
  bool stateUnsaved_ = false;
  bool journalUnsaved_ = false;     // changed since it was last written
  bool journalUnpublished_ = false; // changed since journalChanged was last told
  bool journalFailing_ = false;     // the last write failed (logged once)
  bool journalFlushed_ = false;     // flushJournal ran in this pass: once is enough
  std::vector<journalNote> notes_;  // made since the journal was last flushed
};

}  // namespace qv
