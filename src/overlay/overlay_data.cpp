/*
 * Loads what each overlay tab shows and answers questions about it. overlayLoader::load decides
 * between the cached content and a new fetch; fetch requests the tab's source and, for live and
 * profile, calls load again for the tabs they build on, so those parts keep their own cache
 * entries and lifetimes. That nesting ends after one step, because the inner tabs don't call load.
 * Cache and Attempts are used here without a lock, so calls on one loader must not overlap. The
 * functions above the loader work on the loaded values alone and request nothing.
 */
#include "overlay/overlay_data.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/log.h"
#include "base/log_paced.h"
#include "base/text.h"
#include "base/url.h"
#include "build_config.h"
#include "site/site_client.h"

namespace qv {

namespace {

constexpr std::string_view kRawChampionPrefix = "game_character_displayname_";

}  // namespace

// ---- codecs ---------------------------------------------------------------

namespace detail {

jsonReadResult jsonCodec<itemList>::read(const jsonValue& j, itemList& out) {
  const jsonValue* list = &j;
  // Declared outside the branch because list may point to it until the end of the function.
  jsonValue parsed;
  if (j.is_string()) {
    // Some replies carry the list as JSON text inside a string.
    auto inner = parseJson(j.get_ref<const std::string&>());
    if (!inner || !inner->is_array()) return jsonMismatch(j, "a JSON array of item ids");
    parsed = std::move(*inner);
    list = &parsed;
  }
  if (!list->is_array()) return jsonMismatch(j, "an array of item ids");
  std::vector<std::int64_t> ids;
  if (auto m = jsonCodec<std::vector<std::int64_t>>::read(*list, ids)) return m;
  // Extra ids are cut off rather than refused. out is assigned only here, after every check, so a
  // failed read leaves it as it was.
  if (ids.size() > kItemSlots) ids.resize(kItemSlots);
  out.assign(ids.begin(), ids.end());
  return std::nullopt;
}

jsonReadResult jsonCodec<numberText>::read(const jsonValue& j, numberText& out) {
  if (!j.is_number()) return jsonMismatch(j, "a number");
  // Keeps the number as JSON text instead of converting it to a fixed numeric type; write parses
  // the text again.
  const std::string text = j.dump();
  out.assign(text.begin(), text.end());
  return std::nullopt;
}

bool jsonCodec<numberText>::write(jsonWriter& w, const numberText& v) {
  auto parsed = parseJson(v);
  if (!parsed || !parsed->is_number()) {
    // Text that is not a number is written as null and still counts as success, so one bad field
    // doesn't fail the whole document.
    w.null();
    return true;
  }
  return w.value(*parsed);
}

}  // namespace detail

// ---- requests and keys ------------------------------------------------------

std::string overlayRequest::key() const {
  // Equal keys share one cache entry. last10 and overall read the same player list and differ only
  // in how rankedPlayers sorts it, so switching between them needs no request. The prefixes keep a
  // profile and a build history of the same player apart.
  switch (Tab) {
    case overlayTab::last10:
    case overlayTab::overall:
      return "ranks";
    case overlayTab::profile:
      return "profile:" + Player;
    case overlayTab::player:
      return "builds:" + Player;
    case overlayTab::recommendations:
      return "recommendations:" + Champion;
    case overlayTab::live:
    case overlayTab::championship:
      break;
  }
  return std::to_string(tabNumber(Tab));
}

// The time between attempts, failed ones included. The live tab asks for the championship on every
// fetch, but at 5 s against 20 s only about one fetch in four reaches the site for it.
std::chrono::seconds overlayLifetime(overlayTab tab) {
  if (tab == overlayTab::live) return std::chrono::seconds(5);
  if (tab == overlayTab::championship) return std::chrono::seconds(20);
  return std::chrono::seconds(60);
}

// ---- pure operations ------------------------------------------------------

std::string livePlayer::name() const {
  const std::string* chosen = nullptr;
  for (const std::string* s : {&RiotName, &RiotID, &Name}) {
    if (!s->empty()) {
      chosen = s;
      break;
    }
  }
  if (chosen == nullptr) return Champion;
  // With no '#', find returns npos and substr keeps the whole name; "Player#EUW" becomes "Player".
  return chosen->substr(0, chosen->find('#'));
}

// Prefers the part of RawChampion after the prefix and falls back to the display name. Only ASCII
// letters and digits survive, in lower case: "Kai'Sa" becomes "kaisa". A name without any of them
// gives an empty key, which fetch takes as no champion to look up.
std::string livePlayer::championKey() const {
  std::string_view from = Champion;
  if (std::string_view(RawChampion).starts_with(kRawChampionPrefix)) {
    from = std::string_view(RawChampion).substr(kRawChampionPrefix.size());
  }
  std::string key;
  for (char c : from) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
  }
  if (key == "wukong") return "monkeyking";
  return key;
}

// Tries the Riot ID first, then the name; for each, a full match ignoring case comes before a
// match on the base() form. The result points into Players, so it is valid only while that vector
// is unchanged, and it is the kind of pointer estimateLiveRating needs.
const livePlayer* liveGame::activePlayer() const {
  for (const std::string* candidate : {&Active.RiotID, &Active.Name}) {
    if (candidate->empty()) continue;
    for (const auto& p : Players) {
      if (equalFold(p.RiotID, *candidate) || equalFold(p.Name, *candidate)) return &p;
    }
    const std::string wanted = base(*candidate);
    const livePlayer* match = nullptr;
    int matches = 0;
    for (const auto& p : Players) {
      if (base(p.name()) == wanted) {
        match = &p;
        ++matches;
      }
    }
    // A short form is trusted only when exactly one player has it, since two players may differ
    // only in the part base() drops.
    if (matches == 1) return match;
    if (matches > 1) return nullptr;  // ambiguous: the other candidate is not tried
  }
  return nullptr;
}

bool liveCertificateRefused(const overlayContent& content) {
  return !content.Game && (content.Note == kLiveCertificateNote || content.Note == kLiveCertificateDatesNote);
}

std::vector<boardPlayer> rankedPlayers(const std::vector<boardPlayer>& players, overlayTab tab) {
  const bool overall = tab == overlayTab::overall;
  // The order is worked out on small records, and each kept player copied
  // once, in place: a board of thousands moves no player around while sorting.
  struct ranked {
    double Rating;
    double WinRate;
    std::size_t At;
  };
  std::vector<ranked> order;
  order.reserve(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) {
    const boardPlayer& p = players[i];
    // Only an explicit false drops the player; a missing Recent keeps them.
    if (p.Recent.has_value() && !*p.Recent) continue;
    if (overall && p.Games100 < 10) continue;
    const auto wins = overall ? p.Wins100 : p.Wins10;
    const auto games = overall ? p.Games100 : p.Games10;
    // The floor of 1 avoids dividing by zero: no games and no wins gives a rate of 0, and 6 wins
    // in 10 games gives 0.6.
    order.push_back({overall ? p.Rating100 : p.Rating10,
                     static_cast<double>(wins) / static_cast<double>(std::max<std::int64_t>(games, 1)), i});
  }
  // Rating decides first and win rate breaks ties; players level on both stay in the order the
  // site sent.
  std::stable_sort(order.begin(), order.end(), [](const ranked& a, const ranked& b) {
    if (a.Rating != b.Rating) return a.Rating > b.Rating;
    return a.WinRate > b.WinRate;
  });
  std::vector<boardPlayer> kept;
  kept.reserve(order.size());
  for (const ranked& r : order) kept.push_back(players[r.At]);
  return kept;
}

std::string seriesNameKey(std::string_view name, std::string_view playerKey, std::string_view ownerName) {
  std::string b = base(name);
  // A name matching the owner's is replaced by the player key, so an owner listed under one name
  // in the championship and another in the game still compares equal. Without a player key the
  // name stands for itself.
  if (!playerKey.empty() && b == base(ownerName)) return base(playerKey);
  return b;
}

bool seriesMatchesGame(const overlaySeries* series, const liveGame* game, std::string_view playerKey,
                       std::string_view ownerName) {
  if (series == nullptr || game == nullptr || series->Teams.size() != 2) return false;
  auto form = [&](std::string_view name) { return seriesNameKey(name, playerKey, ownerName); };
  std::set<std::string> order, chaos;
  for (const auto& p : game->Players) {
    if (p.Team == "ORDER") {
      order.insert(form(p.name()));
    } else if (p.Team == "CHAOS") {
      chaos.insert(form(p.name()));
    } else {
      return false;
    }
  }
  // Equal sizes plus every team member found in the set make a match. Two game players with the
  // same form collapse into one entry, so a team of five then faces a set of four and is refused.
  auto fits = [&](const seriesTeam& team, const std::set<std::string>& set) {
    if (set.empty() || team.Players.size() != set.size()) return false;
    return std::all_of(team.Players.begin(), team.Players.end(),
                       [&](const seriesPlayer& p) { return set.contains(form(p.Name)); });
  };
  const auto& a = series->Teams[0];
  const auto& b = series->Teams[1];
  // The championship's team order says nothing about sides, so both pairings are tried.
  return (fits(a, order) && fits(b, chaos)) || (fits(b, order) && fits(a, chaos));
}

// ---- the loader ---------------------------------------------------------------

namespace {

httpClient siteClientForOverlay() {
  httpClient c = cloudClient();
  c.setTimeLimit(std::chrono::seconds(8));
  return c;
}

// The game's interface is local: a pinned root, 3 s, never a proxy.
httpClient liveClient() { return httpClient(httpTrust::pinned(config::kLeagueRootPem), std::chrono::seconds(3)); }

}  // namespace

overlayLoader::overlayLoader(std::string origin) : overlayLoader(std::move(origin), siteClientForOverlay(), liveClient()) {}

overlayLoader::overlayLoader(std::string origin, httpClient cloud, httpClient local)
    : Cloud(std::move(cloud)),
      Local(std::move(local)),
      Endpoint(std::move(origin)),
      Now([] { return std::chrono::system_clock::now(); }) {}

overlayLoader newOverlayLoader(std::string origin) { return overlayLoader(std::move(origin)); }

void overlayLoader::closeIdle() {
  Cloud.closeIdle();
  Local.closeIdle();
}

overlayContent overlayLoader::load(std::stop_token ctx, const overlayRequest& request) {
  const std::string key = request.key();
  overlayContent cached;
  // Taken as a copy because the clearing below, or a nested load inside fetch, can empty Cache
  // while this content is still needed.
  if (auto it = Cache.find(key); it != Cache.end()) cached = it->second;
  const wallTime now = Now();
  const auto attempt = Attempts.find(key);
  // Time counts from the last attempt, not the last success, so a failing source isn't asked again
  // at every call. A championship tried at 0 s is served from the cache at 15 s and fetched again
  // at 20 s, unless Force is set.
  const bool due =
      attempt == Attempts.end() || request.Force || now - attempt->second >= overlayLifetime(request.Tab);
  if (!due) return cached;

  // A new key at the bound empties both maps together. Clearing Cache alone would leave recent
  // attempts behind, and their keys would answer with empty content until the lifetime ran out.
  if (Cache.size() >= kOverlayCacheBound && !Cache.contains(key)) {
    Cache.clear();
    Attempts.clear();
  }
  Attempts[key] = now;
  overlayContent next;
  next.Key = key;
  next.At = now;
  if (!fetch(ctx, request, next)) {
    // A failure keeps the last content and its At, so the data's real age stays visible; only the
    // flag and the note change. A later success starts from a fresh value and so drops both.
    next = cached;
    next.Key = key;
    next.Failed = true;
    next.Note = kUnavailableNote;
  }
  Attempts[key] = now;  // a nested load may have emptied both maps meanwhile
  Cache[key] = next;
  return next;
}

// Fills next from the tab's source; false when the tab's own source failed.
bool overlayLoader::fetch(std::stop_token ctx, const overlayRequest& request, overlayContent& next) {
  switch (request.Tab) {
    case overlayTab::live: {
      liveGame game;
      auto got = requestJSON(ctx, Local, "GET", LiveEndpoint, "", nullptr, &game);
      if (!got && got.error().is(errUntrustedCertificate)) {
        const bool dates = got.error().code() == static_cast<int>(certRefusal::outsideValidity);
        next.Note = dates ? kLiveCertificateDatesNote : kLiveCertificateNote;
        logPaced(startupLog(), RefusedCertificates, got.error().detail(), Now(), [&] {
          return "live game certificate refused (" +
                 std::string(dates ? "outside its validity period" : "does not chain to the League root") +
                 "): " + got.error().detail();
        });
      } else if (!got || game.Players.empty()) {
        // An answer that got through the certificate check clears the record of refusals even when
        // it lists no players; a failed connection leaves it alone.
        if (got) RefusedCertificates.clear();
        next.Note = kNoGameNote;
      } else {
        RefusedCertificates.clear();
        // Every ORDER player before every CHAOS player, each team as sent.
        std::stable_sort(game.Players.begin(), game.Players.end(),
                         [](const livePlayer& a, const livePlayer& b) { return a.Team > b.Team; });
        next.Game = std::move(game);
      }
      // Loaded whether or not a game is running. Its failure goes to SeriesFailed and leaves the
      // live tab itself successful.
      overlayRequest series{.Tab = overlayTab::championship, .Visible = true, .Force = request.Force};
      const overlayContent s = load(ctx, series);
      next.Series = s.Series;
      next.SeriesFailed = s.Failed;
      if (next.Game) {
        // Recommendations need to know which player is the user; with no match, or an ambiguous
        // one, they are left out.
        if (const livePlayer* me = next.Game->activePlayer()) {
          if (std::string champion = me->championKey(); !champion.empty()) {
            overlayRequest recs{.Tab = overlayTab::recommendations, .Champion = champion, .Visible = true,
                                .Force = request.Force};
            const overlayContent r = load(ctx, recs);
            next.Recommendations = r.Recommendations;
            next.RecommendationsFailed = r.Failed;
          }
        }
      }
      // True even without a game: that is a normal state told by Note, and returning false would
      // make load bring back the previous game.
      return true;
    }
    case overlayTab::championship: {
      championshipsReply reply;
      if (!requestJSON(ctx, Cloud, "GET", Endpoint + "/api/championships?status=active", "", nullptr, &reply) ||
          !reply.OK) {
        return false;  // "invalid championship response" when ok is false
      }
      // Only the first active championship is used. An empty list is a success with no Series,
      // which replaces the one shown before.
      if (!reply.Championships.empty()) next.Series = std::move(reply.Championships.front());
      return true;
    }
    case overlayTab::last10:
    case overlayTab::overall: {
      playersReply reply;
      if (!requestJSON(ctx, Cloud, "GET", Endpoint + "/api/players", "", nullptr, &reply) || !reply.OK) return false;
      next.Players = std::move(reply.Players);
      return true;
    }
    case overlayTab::profile: {
      overlayRequest ranks{.Tab = overlayTab::last10, .Visible = true, .Force = request.Force};
      const overlayContent r = load(ctx, ranks);
      next.Players = r.Players;
      // This branch returns true, so load won't mark a failure itself; the inner result's flag,
      // note and time are passed on instead. With ranks fetched at 0 s and the profile first
      // opened at 50 s, At still says 0 s.
      next.Failed = r.Failed;
      next.At = r.At;
      next.Note = r.Note;
      return true;
    }
    case overlayTab::player: {
      // No request is made without a player; the note is the whole answer and is cached like any
      // other.
      if (request.Player.empty()) {
        next.Note = kConnectAccountNote;
        return true;
      }
      historyReply reply;
      // Escaping keeps a '#' or '/' in the player's name inside this path segment; a bare '#'
      // would start the URL's fragment.
      const std::string url = Endpoint + "/api/player/" + escapePathSegment(request.Player) + "?limit=10";
      if (!requestJSON(ctx, Cloud, "GET", url, "", nullptr, &reply) || !reply.OK) return false;
      next.Builds = std::move(reply.Matches);
      return true;
    }
    case overlayTab::recommendations: {
      buildRecommendations reply;
      const std::string url = Endpoint + "/api/build-recommendations?champion=" + escapeQueryValue(request.Champion);
      // Each false below makes load keep the last good content stored for this same champion,
      // since the key includes its name.
      if (!requestJSON(ctx, Cloud, "GET", url, "", nullptr, &reply)) return false;
      // A reply for another champion is as good as none.
      if (!reply.OK || reply.Champion != request.Champion) return false;
      next.Recommendations = std::move(reply);
      return true;
    }
  }
  // Reached only by a Tab value outside the cases above; the content then holds just its key and
  // time.
  return true;
}

}  // namespace qv
