// What the overlay shows, and the loader that fetches it: one data set per
// request, from the community site or from the running game's Live Client
// Data interface, cached per key so that each source is asked at most once
// per lifetime (5 s for the game, 20 s for the championship, 60 s otherwise).
//
// The loader belongs to the overlay feed task alone; everything else here is
// pure and runs on copies of the content.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/http.h"
#include "base/json.h"
#include "base/log.h"
#include "overlay/overlay_tab.h"

namespace qv {

using wallTime = std::chrono::system_clock::time_point;

inline constexpr const char* kLiveEndpoint = "https://127.0.0.1:2999/liveclientdata/allgamedata";
inline constexpr const char* kNoGameNote = "Niciun meci detectat";
inline constexpr const char* kUnavailableNote = "Conexiune indisponibilă";
inline constexpr const char* kConnectAccountNote = "Conectează contul din aplicație";
// The game's interface presented a certificate that does not lead to the
// League root, or one out of its dates (then the clock is the suspect). Two
// lines, as the League client's refusal says it: what happened, then what to
// do. Both faces show them in place of the wait for a game.
inline constexpr const char* kLiveCertificateNote =
    "Certificatul jocului nu a putut fi verificat.\r\n"
    "Repornește jocul; dacă mesajul rămâne, un program (antivirus, proxy) interceptează conexiunea.";
inline constexpr const char* kLiveCertificateDatesNote =
    "Certificatul jocului nu a putut fi verificat.\r\n"
    "Certificatul a expirat sau nu este încă valabil: verifică data și ora din Windows.";
// Entries the cache holds before a new key empties it.
inline constexpr std::size_t kOverlayCacheBound = 24;

struct overlayRequest {
  overlayTab Tab = overlayTab::live;
  std::string Player;
  std::string Champion;
  bool Visible = false;
  bool Force = false;
  std::uint64_t RefreshID = 0;

  // The cache key; Visible, Force and RefreshID never enter it.
  std::string key() const;
};

// Item ids as the site sends them: an array of integers, or a string whose
// content is such an array. At most the first seven are kept.
struct itemList : std::vector<std::int64_t> {
  using std::vector<std::int64_t>::vector;
};
inline constexpr std::size_t kItemSlots = 7;

// A JSON number kept as its literal text (timestamps too wide for a double).
struct numberText : std::string {
  using std::string::string;
};

namespace detail {

template <>
struct jsonCodec<itemList> {
  static jsonReadResult read(const jsonValue& j, itemList& out);
  static bool write(jsonWriter& w, const itemList& v) { return jsonCodec<std::vector<std::int64_t>>::write(w, v); }
  static bool empty(const itemList& v) { return v.empty(); }
};

template <>
struct jsonCodec<numberText> {
  static jsonReadResult read(const jsonValue& j, numberText& out);
  static bool write(jsonWriter& w, const numberText& v);
  static bool empty(const numberText& v) { return v.empty(); }
};

}  // namespace detail

struct championName {
  std::string Name;
  static constexpr auto jsonFields() { return std::tuple{jsonField("name", &championName::Name)}; }

  bool operator==(const championName&) const = default;
};

struct boardPlayer {
  std::string Name;
  double Rating10 = 0;
  double Rating100 = 0;
  std::int64_t Games10 = 0;
  std::int64_t Wins10 = 0;
  std::int64_t Games100 = 0;
  std::int64_t Wins100 = 0;
  std::optional<bool> Recent;
  championName Champion10;
  championName Champion100;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("discord_username", &boardPlayer::Name),
                      jsonField("overall_rating", &boardPlayer::Rating10),
                      jsonField("all_time_rating", &boardPlayer::Rating100),
                      jsonField("last10_total", &boardPlayer::Games10),
                      jsonField("last10_wins", &boardPlayer::Wins10),
                      jsonField("all_time_matches", &boardPlayer::Games100),
                      jsonField("all_time_wins", &boardPlayer::Wins100),
                      jsonField("is_recent_active", &boardPlayer::Recent),
                      jsonField("last10_most_played_champion", &boardPlayer::Champion10),
                      jsonField("most_played_champion", &boardPlayer::Champion100)};
  }

  bool operator==(const boardPlayer&) const = default;
};

struct seriesPlayer {
  std::string Name;
  std::optional<double> Rating;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("name", &seriesPlayer::Name), jsonField("avg_rating", &seriesPlayer::Rating)};
  }

  bool operator==(const seriesPlayer&) const = default;
};

struct seriesTeam {
  std::int64_t Number = 0;
  std::vector<seriesPlayer> Players;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("number", &seriesTeam::Number), jsonField("players", &seriesTeam::Players)};
  }

  bool operator==(const seriesTeam&) const = default;
};

struct overlaySeries {
  std::string ID;
  std::string Name;
  std::string Status;
  std::int64_t Score1 = 0;
  std::int64_t Score2 = 0;
  std::vector<seriesTeam> Teams;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("id", &overlaySeries::ID),         jsonField("name", &overlaySeries::Name),
                      jsonField("status", &overlaySeries::Status), jsonField("score1", &overlaySeries::Score1),
                      jsonField("score2", &overlaySeries::Score2), jsonField("teams", &overlaySeries::Teams)};
  }

  bool operator==(const overlaySeries&) const = default;
};

struct liveScores {
  std::int64_t Kills = 0;
  std::int64_t Deaths = 0;
  std::int64_t Assists = 0;
  std::int64_t CS = 0;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("kills", &liveScores::Kills), jsonField("deaths", &liveScores::Deaths),
                      jsonField("assists", &liveScores::Assists), jsonField("creepScore", &liveScores::CS)};
  }

  bool operator==(const liveScores&) const = default;
};

struct liveItem {
  std::int64_t ID = 0;
  std::string Name;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("itemID", &liveItem::ID), jsonField("displayName", &liveItem::Name)};
  }

  bool operator==(const liveItem&) const = default;
};

struct livePlayer {
  std::string Name;
  std::string RiotID;
  std::string RiotName;
  std::string Champion;
  std::string RawChampion;
  std::string Team;
  std::int64_t Level = 0;
  bool Dead = false;
  liveScores Scores;
  std::vector<liveItem> Items;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("summonerName", &livePlayer::Name),
                      jsonField("riotId", &livePlayer::RiotID),
                      jsonField("riotIdGameName", &livePlayer::RiotName),
                      jsonField("championName", &livePlayer::Champion),
                      jsonField("rawChampionName", &livePlayer::RawChampion),
                      jsonField("team", &livePlayer::Team),
                      jsonField("level", &livePlayer::Level),
                      jsonField("isDead", &livePlayer::Dead),
                      jsonField("scores", &livePlayer::Scores),
                      jsonField("items", &livePlayer::Items)};
  }

  // The display name: game name, else Riot id, else summoner name (without
  // the tag), else the champion.
  std::string name() const;
  // The key the site files build recommendations under ("kaisa").
  std::string championKey() const;

  bool operator==(const livePlayer&) const = default;
};

struct liveActive {
  std::string Name;
  std::string RiotID;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("summonerName", &liveActive::Name), jsonField("riotId", &liveActive::RiotID)};
  }

  bool operator==(const liveActive&) const = default;
};

struct liveData {
  double Time = 0;
  std::string Mode;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("gameTime", &liveData::Time), jsonField("gameMode", &liveData::Mode)};
  }

  bool operator==(const liveData&) const = default;
};

struct liveGame {
  std::vector<livePlayer> Players;
  liveActive Active;
  liveData Data;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("allPlayers", &liveGame::Players), jsonField("activePlayer", &liveGame::Active),
                      jsonField("gameData", &liveGame::Data)};
  }

  // The entry of Players that is the user, or nullptr (also when ambiguous).
  const livePlayer* activePlayer() const;

  bool operator==(const liveGame&) const = default;
};

struct historyBuild {
  std::string ID;
  std::string Champion;
  std::int64_t Win = 0;
  std::int64_t Kills = 0;
  std::int64_t Deaths = 0;
  std::int64_t Assists = 0;
  double Rating = 0;
  bool MVP = false;
  itemList Items;
  numberText Timestamp;
  double Duration = 0;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("game_id", &historyBuild::ID),       jsonField("champion", &historyBuild::Champion),
                      jsonField("win", &historyBuild::Win),          jsonField("kills", &historyBuild::Kills),
                      jsonField("deaths", &historyBuild::Deaths),    jsonField("assists", &historyBuild::Assists),
                      jsonField("rating", &historyBuild::Rating),    jsonField("is_mvp", &historyBuild::MVP),
                      jsonField("items", &historyBuild::Items),      jsonField("timestamp", &historyBuild::Timestamp),
                      jsonField("duration_minutes", &historyBuild::Duration)};
  }

  bool operator==(const historyBuild&) const = default;
};

struct recommendedBuild {
  itemList Items;
  std::int64_t Appearances = 0;
  std::int64_t Wins = 0;
  std::string Player;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("items", &recommendedBuild::Items),
                      jsonField("appearances", &recommendedBuild::Appearances),
                      jsonField("wins", &recommendedBuild::Wins), jsonField("player", &recommendedBuild::Player)};
  }

  bool operator==(const recommendedBuild&) const = default;
};

struct buildRecommendations {
  bool OK = false;
  std::string Champion;
  std::int64_t Sample = 0;
  std::int64_t Wins = 0;
  std::vector<recommendedBuild> Builds;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("ok", &buildRecommendations::OK), jsonField("champion", &buildRecommendations::Champion),
                      jsonField("sample_count", &buildRecommendations::Sample),
                      jsonField("wins", &buildRecommendations::Wins),
                      jsonField("builds", &buildRecommendations::Builds)};
  }

  bool operator==(const buildRecommendations&) const = default;
};

// Reply envelopes of the site.
struct championshipsReply {
  bool OK = false;
  std::vector<overlaySeries> Championships;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("ok", &championshipsReply::OK),
                      jsonField("championships", &championshipsReply::Championships)};
  }
};
struct playersReply {
  bool OK = false;
  std::vector<boardPlayer> Players;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("ok", &playersReply::OK), jsonField("players", &playersReply::Players)};
  }
};
struct historyReply {
  bool OK = false;
  std::vector<historyBuild> Matches;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("ok", &historyReply::OK), jsonField("matches", &historyReply::Matches)};
  }
};

// One loaded data set; a value copied whole between the feed and its readers.
struct overlayContent {
  std::string Key;
  std::vector<boardPlayer> Players;
  std::optional<overlaySeries> Series;
  bool SeriesFailed = false;
  std::optional<liveGame> Game;
  std::vector<historyBuild> Builds;
  std::optional<buildRecommendations> Recommendations;
  bool RecommendationsFailed = false;
  wallTime At{};  // zero: no attempt has produced data
  bool Failed = false;
  std::string Note;

  bool operator==(const overlayContent&) const = default;
};

// Whether the live tab's content is a refused game certificate (its Note is
// kLiveCertificateNote or kLiveCertificateDatesNote) rather than no game.
bool liveCertificateRefused(const overlayContent& content);

// The leaderboard for the Last 10 or the Overall tab: filtered and ordered,
// input untouched.
std::vector<boardPlayer> rankedPlayers(const std::vector<boardPlayer>& players, overlayTab tab);

// The key a name is compared by wherever the championship's names meet the
// League client's: base(name), except that the user's League name (its base
// is ownerName's) stands for the user's roster name playerKey. playerKey and
// ownerName are the dashboard's PlayerKey and Owner.
std::string seriesNameKey(std::string_view name, std::string_view playerKey, std::string_view ownerName);

// Whether the live game is a game of the championship series. playerKey and
// ownerName are the dashboard's PlayerKey and Owner.
bool seriesMatchesGame(const overlaySeries* series, const liveGame* game, std::string_view playerKey,
                       std::string_view ownerName);

// How long a load for the tab stays fresh.
std::chrono::seconds overlayLifetime(overlayTab tab);

class overlayLoader {
 public:
  using wallClock = std::function<wallTime()>;

  // Site client: 8 s. Live game client: 3 s, pinned to the local League root.
  explicit overlayLoader(std::string origin);
  // With explicit clients (tests point them at simulators).
  overlayLoader(std::string origin, httpClient cloud, httpClient local);

  // Never fails: failure is reported inside the content.
  overlayContent load(std::stop_token ctx, const overlayRequest& request);

  // Closes idle connections of both clients.
  void closeIdle();

  httpClient Cloud;
  httpClient Local;
  std::string Endpoint;
  std::string LiveEndpoint = kLiveEndpoint;
  std::map<std::string, overlayContent> Cache;
  std::map<std::string, wallTime> Attempts;
  wallClock Now;
  // The game's certificates refused and logged since one was last trusted
  // (each named once, however the peer alternates; a few lines an hour when
  // it presents a new one each time).
  logRepeatLimit RefusedCertificates{"refused live game certificates"};

 private:
  bool fetch(std::stop_token ctx, const overlayRequest& request, overlayContent& next);
};

// The loader of the program: the build's site origin.
overlayLoader newOverlayLoader(std::string origin);


}  // namespace qv
