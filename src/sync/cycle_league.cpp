// A sync pass, from the League client on: who is playing, which games the
// history holds, and fetching, judging and uploading the pending ones.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <tuple>

#include "base/crypto.h"
#include "base/log.h"
#include "base/log_paced.h"
#include "base/text.h"
#include "base/url.h"
#include "sync/engine.h"

namespace qv {

namespace {

// The history is scanned five pages deep at most this often (or on request).
constexpr auto kDeepScanInterval = std::chrono::seconds(900);

// The phases in which a game is being played: its id must not be fetched.
bool playing(const std::string& phase) {
  return phase == "InProgress" || phase == "ChampSelect" || phase == "Reconnect";
}

// Filled by position in leaguePassWith (puuid, name, tag). All three are strings, so a changed
// field order would still compile and send them swapped.
struct identityRequest {
  std::string PUUID;
  std::string GameName;
  std::string TagLine;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("puuid", &identityRequest::PUUID), jsonField("game_name", &identityRequest::GameName),
                      jsonField("tag_line", &identityRequest::TagLine)};
  }
};

// from_chars stops at the first non-digit and leaves n at 0 when there is no number or it
// overflows, so such ids sort as 0.
std::int64_t idNumber(const std::string& id) {
  std::int64_t n = 0;
  std::from_chars(id.data(), id.data() + id.size(), n);
  return n;
}

// The games of a history page: either "games" itself or "games" inside it.
const jsonValue* pageGames(const jsonValue& page) {
  // The result points into page, so page must outlive it; scanHistory takes null as a page with
  // zero games.
  const jsonValue* games = jsonAt(&page, "games");
  if (games && games->is_object()) games = jsonAt(games, "games");
  return games && games->is_array() ? games : nullptr;
}

// The same instant one calendar year earlier (UTC calendar; 29 February rolls
// over to 1 March, as a calendar would).
timePoint oneYearBefore(timePoint t) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const year_month_day shifted{ymd.year() - years(1), ymd.month(), ymd.day()};
  // Only 29 February can fail ok(): 2024-02-29 shifts to the invalid 2023-02-29, so the last day
  // of February 2023 (the 28th) plus one day gives 1 March 2023.
  const sys_days target = shifted.ok() ? sys_days(shifted) : sys_days(shifted.year() / ymd.month() / last) + days(1);
  return target + (t - day);
}

}  // namespace

result<std::string> rosterSignature(const remoteConfig& config) {
  std::vector<std::string> players = config.Players;
  // Sorted so that the same roster sent in another order keeps its signature and ignored games
  // stay ignored.
  std::sort(players.begin(), players.end());
  std::string joined;
  for (std::size_t i = 0; i < players.size(); ++i) {
    // The separator keeps {"ab", "c"} and {"a", "bc"} from joining to the same text.
    if (i) joined.push_back('\0');
    joined += players[i];
  }
  joined += base(config.Owner);
  return sha256Hex(joined);
}

std::vector<std::string> pendingOrder(const std::map<std::string, std::int64_t>& pending) {
  std::vector<std::pair<std::string, std::int64_t>> entries(pending.begin(), pending.end());
  // A game never tried holds 0 and so comes first. {"10": 0, "5": 1700, "9": 0} gives 9, 10, 5;
  // compared as text, "10" would come before "9".
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second < b.second;
    return idNumber(a.first) < idNumber(b.first);
  });
  std::vector<std::string> ids;
  ids.reserve(entries.size());
  for (auto& e : entries) ids.push_back(std::move(e.first));
  return ids;
}

// A client that is not found is a normal wait, not an error: the pass ends with success and the
// status text says why.
result<void> engine::leaguePass() {
  auto found = discover ? discover() : noLeagueDiscovery();
  if (!found) {
    report(kWaitingForLeagueText);
    return {};
  }
  leagueClient client = std::move(*found);
  client.ctx = ctx;
  auto result = leaguePassWith(client);
  if (client.http) client.http->closeIdle();
  noteCertificate(result);
  return result;
}

// Only reads the outcome. An unreachable client says nothing about its certificate, so
// refusedCertificates is kept; success or any other error clears it.
void engine::noteCertificate(const result<void>& outcome) {
  if (outcome || !outcome.error().is(errLeagueCertificate)) {
    // Trusted again (or not reached at all): the next refusal is news.
    if (outcome || !outcome.error().is(errLeagueUnreachable)) refusedCertificates.clear();
    return;
  }
  const error& refused = outcome.error();
  logPaced(startupLog(), refusedCertificates, refused.detail(), now(), [&] {
    const bool dates = refused.code() == static_cast<int>(certRefusal::outsideValidity);
    return "League client certificate refused (" +
           std::string(dates ? "outside its validity period" : "does not chain to the League root") +
           "): " + refused.detail();
  });
}

// The order of the steps matters: the identity step may replace config, which the roster signature
// and normalize read, and the scan fills Pending before syncPending works through it.
result<void> engine::leaguePassWith(const leagueClient& client) {
  jsonValue summoner;
  if (auto got = client.get("/lol-summoner/v1/current-summoner", summoner); !got) return got;
  const std::string name = firstPresentString({jsonAt(&summoner, "gameName"), jsonAt(&summoner, "displayName")});
  const jsonValue* puuidValue = jsonAt(&summoner, "puuid");
  const jsonValue* tagValue = jsonAt(&summoner, "tagLine");
  const std::string puuid = puuidValue && puuidValue->is_string() ? puuidValue->get<std::string>() : "";
  const std::string tag = tagValue && tagValue->is_string() ? tagValue->get<std::string>() : "";
  if (name.empty() || puuid.empty() || tag.empty()) return fail(errSummonerUnknown);
  // Checked before the identity request, so a different account is never posted. An empty
  // config.PUUID lets the request below go ahead.
  if (!config.PUUID.empty() && config.PUUID != puuid) return fail(errOtherLeagueAccount);

  std::string identity = puuid;
  identity.push_back('\0');
  identity += name + "#" + tag;
  if (identity != identitySignature) {
    // Starts empty instead of as a copy of config, so the check after the request sees only what
    // this reply held.
    remoteConfig confirmed;
    const identityRequest body{puuid, name, tag};
    if (auto sent = requestJSON(ctx, http, "POST", endpoint + "/api/sync/identity", token, body, &confirmed); !sent) {
      return sent;
    }
    if (confirmed.Owner.empty() || confirmed.PUUID != puuid) return fail(errIdentityUnconfirmed);
    config = std::move(confirmed);
    // Set after the confirmation, so a failed request is repeated on the next pass, and before the
    // save, so a failed save does not repeat it.
    identitySignature = identity;
    state.Owner = config.Owner;
    state.Discord = config.Discord;
    state.RiotName = config.GameName;
    if (auto saved = persist(); !saved) return saved;
  }

  // Errors from these two requests are dropped on purpose: the id then stays empty and the pass
  // goes on.
  std::string liveGameID;
  jsonValue phase;
  if (client.get("/lol-gameflow/v1/gameflow-phase", phase) && phase.is_string() && playing(phase.get<std::string>())) {
    jsonValue session;
    if (client.get("/lol-gameflow/v1/session", session)) {
      const jsonValue* id = jsonAt(jsonAt(&session, "gameData"), "gameId");
      if (id && num(*id) > 0) liveGameID = gameIdText(id);
    }
  }

  // Kept between passes and fetched only while empty. A reply that is not an array leaves it
  // empty, so the next pass asks again.
  if (champions.empty()) {
    jsonValue summary;
    if (auto got = client.get("/lol-game-data/assets/v1/champion-summary.json", summary); !got) return got;
    if (summary.is_array()) {
      for (const jsonValue& entry : summary) {
        const jsonValue* id = jsonAt(&entry, "id");
        const std::int64_t key = truncateNumber(id ? num(*id) : 0);
        if (key <= 0) continue;
        const jsonValue* alias = jsonAt(&entry, "alias");
        champions.insert_or_assign(key, alias && alias->is_string() ? alias->get<std::string>() : "");
      }
    }
  }

  auto signature = rosterSignature(config);
  if (!signature) return fail(signature.error());

  if (auto scanned = scanHistory(client, puuid, *signature); !scanned) return scanned;
  if (auto synced = syncPending(client, liveGameID, *signature); !synced) return synced;

  prune();
  if (auto saved = persist(); !saved) return saved;
  // Before the last status line: whoever sees it finds the journal written.
  flushJournal();
  if (state.Pending.empty()) {
    report(kUpToDateText);
  } else {
    report(stringPrintf("%d meciuri în așteptare; reîncerc automat.", static_cast<int>(state.Pending.size())));
  }
  return {};
}

result<void> engine::scanHistory(const leagueClient& client, const std::string& puuid, const std::string& signature) {
  // True on the first scan, after a reset of historyTime, or once the last deep scan is over 900
  // seconds old.
  const bool deep = historyTime == timePoint{} || now() - historyTime > kDeepScanInterval;
  const int pages = deep ? kDeepScanPages : 1;
  report(kCheckingHistoryText);
  for (int p = 0; p < pages; ++p) {
    // Both indexes are inclusive: page 0 asks for 0 to 19, page 4 for 80 to 99.
    const std::string query =
        stringPrintf("?begIndex=%d&endIndex=%d", p * kHistoryPageSize, p * kHistoryPageSize + kHistoryPageSize - 1);
    jsonValue page;
    auto got = client.get("/lol-match-history/v1/products/lol/" + escapePathSegment(puuid) + "/matches" + query, page);
    if (!got) {
      // Whatever the failed request left in page must not mix with the second reply.
      page = jsonValue();
      got = client.get("/lol-match-history/v1/products/lol/current-summoner/matches" + query, page);
      if (!got) return got;
    }
    const jsonValue* games = pageGames(page);
    const std::size_t count = games ? games->size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string id = gameIdText(jsonAt(&(*games)[i], "gameId"));
      if (id == "0") continue;
      if (auto done = state.Done.find(id); done != state.Done.end() && done->second != 0) continue;
      // A game ignored under another roster signature falls through and is judged again.
      if (auto ignored = state.Ignored.find(id); ignored != state.Ignored.end() && ignored->second == signature) {
        continue;
      }
      // try_emplace leaves the attempt time of a game already pending alone, so a rescan does not
      // move it to the front of the queue.
      if (state.Pending.try_emplace(id, 0).second) noteWaiting(id, kNotTriedText);
    }
    // A short page is the last one; a page without a games array counts as 0 and ends the scan
    // too.
    if (count < static_cast<std::size_t>(kHistoryPageSize)) break;
  }
  // Reached only when no page failed, so a deep scan cut short by an error is deep again on the
  // next pass.
  if (deep) historyTime = now();
  return persist();
}

result<void> engine::syncPending(const leagueClient& client, const std::string& liveGameID, const std::string& signature) {
  int fetched = 0;
  // pendingOrder returns its own list, so Pending may lose entries inside the loop.
  for (const std::string& id : pendingOrder(state.Pending)) {
    if (ctx.stop_requested()) return fail(errNoConnection);
    if (fetched >= kFetchesPerPass) break;
    if (id == liveGameID) {
      noteWaiting(id, kLiveGameText);
      continue;
    }
    // Stamped before the fetch, so a game that fails goes behind the others. If 45 untried games
    // all stay pending, the first pass tries 20, the second the next 20, the third the last 5 and
    // then 15 of the first.
    state.Pending[id] = unixSeconds(now());
    ++fetched;
    jsonValue game;
    if (auto got = client.get("/lol-match-history/v1/games/" + id, game); !got) {
      // A 404 concerns this game alone; any other error ends the pass.
      if (isLcuHTTPError(got.error(), 404)) {
        noteWaiting(id, kGameNotFoundText);
        continue;
      }
      noteWaiting(id, got.error().text());
      return got;
    }
    gameReading reading;
    auto match = normalize(game, champions, config, now(), reading);
    if (!match) {
      if (match.error().is(errIneligible)) {
        state.Ignored[id] = signature;
        state.Pending.erase(id);
        if (auto saved = persist(); !saved) return saved;
        note(entryOf(id, kOutcomeIgnored, reading), true);
        continue;
      }
      note(entryOf(id, kOutcomeWaiting, reading), true);
      if (match.error().is(errIncomplete)) continue;
      // Neither ineligible nor incomplete: the champion table is dropped so that the next pass
      // loads it afresh.
      champions.clear();
      return fail(match.error());
    }
    journalEntry entry = entryOf(id, kOutcomeWaiting, reading);
    // The game must carry the id it was requested by, because the Pending and Receipts lookups
    // below use id.
    if (match->ID != id) {
      entry.Reason = errIncomplete.text;
      note(std::move(entry), true);
      return fail(errIncomplete);
    }
    report("Sincronizez meciul " + id + "…");
    auto sent = upload(*match);
    // Confirmed games leave pending, even when the save after the verdict
    // fails: the next save that succeeds writes them, and the journal waits
    // for that.
    if (!state.Pending.contains(id)) {
      entry.Outcome = kOutcomeUploaded;
      if (auto receipt = state.Receipts.find(id); receipt != state.Receipts.end()) entry.Receipt = receipt->second;
    } else {
      entry.Reason = sent ? std::string() : sent.error().text();
    }
    // Noted before the error is returned, so the journal also gets the reason of a failed upload.
    note(std::move(entry), true);
    if (!sent) return sent;
  }
  return {};
}

void engine::prune() {
  // Forgotten games that the history still lists return to pending and are judged again.
  if (state.Ignored.size() > kIgnoredLimit) state.Ignored.clear();
  if (state.Done.size() > kDoneLimit) {
    const std::int64_t cutoff = unixSeconds(oneYearBefore(now()));
    // Entries from the past year stay even if Done remains above its limit.
    std::erase_if(state.Done, [cutoff](const auto& entry) { return entry.second < cutoff; });
  }
}

}  // namespace qv
