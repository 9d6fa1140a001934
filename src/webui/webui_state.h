// The page's one source of truth: a JSON object built from everything the
// panel shows (UI state, overlay content, dashboard, Random, refresh, assets)
// and handed to the page's update hook. The page keeps no data of its own.
//
// The object is built only when the snapshot's generation or the UI state it
// reads moved since the last one sent; the text comparison with that one
// then keeps the page from re-rendering for a change it does not show, so
// equal states must give byte-identical texts (sorted keys, fixed order).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "overlay/live_rating.h"
#include "overlay/overlay_data.h"
#include "ui/ui_state.h"
#include "sync/ui_channel.h"
#include "ui/journal_rows.h"
#include "ui/lobby_rows.h"
#include "ui/snapshot.h"
#include "ui/ui_core.h"
#include "ui/view_rules.h"

namespace qv {

// One leaderboard row as the page draws it: the all-time figures on the
// Overall tab, the last-10 ones everywhere else. Keys in sorted order.
struct webPlayerRow {
  std::string Champion;
  std::int64_t Games = 0;
  std::string Name;
  double Rating = 0;
  // The win rate as the panel shows it (wholePercent, cut: 2 of 3 -> 66): the page shows this
  // number, never its own division.
  std::int64_t WinRate = 0;
  std::int64_t Wins = 0;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("champion", &webPlayerRow::Champion), jsonField("games", &webPlayerRow::Games),
                      jsonField("name", &webPlayerRow::Name), jsonField("rating", &webPlayerRow::Rating),
                      jsonField("winRate", &webPlayerRow::WinRate), jsonField("wins", &webPlayerRow::Wins)};
  }
};

// What the page shows of a live player that the program decides: one per
// player of the game, in the game's order. Keys in sorted order.
struct webLivePlayer {
  std::string ChampionImage;  // championImageKey: empty for no picture
  std::string Name;           // the display name (livePlayer::name)
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("championImage", &webLivePlayer::ChampionImage),
                      jsonField("name", &webLivePlayer::Name)};
  }
};

// The user's own figures, when the user is on the board.
struct webProfile {
  std::string Champion;
  double Rating10 = 0;
  double Rating100 = 0;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("champion", &webProfile::Champion), jsonField("rating10", &webProfile::Rating10),
                      jsonField("rating100", &webProfile::Rating100)};
  }
};

// A game of the sync journal as the page shows it, in the words and colour
// the panel shows it with (journalRows). Keys in sorted order.
struct webJournalRow {
  bool CanRetry = false;  // "Reîncearcă" offered
  std::string Champion;
  std::string ID;         // what "retryGame" sends back
  std::string Outcome;    // "trimis", "în așteptare", "ignorat"
  std::string Reason;     // shown under the row
  std::string Tone;       // the outcome's colour class: "sent", "waiting", "ignored"
  std::string When;       // the date and time played, as the program words it
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("canRetry", &webJournalRow::CanRetry), jsonField("champion", &webJournalRow::Champion),
                      jsonField("id", &webJournalRow::ID),             jsonField("outcome", &webJournalRow::Outcome),
                      jsonField("reason", &webJournalRow::Reason),     jsonField("tone", &webJournalRow::Tone),
                      jsonField("when", &webJournalRow::When)};
  }
};

// How many games of each outcome the whole journal holds.
struct webJournalCounts {
  std::int64_t Ignored = 0;
  std::int64_t Sent = 0;
  std::int64_t Waiting = 0;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("ignored", &webJournalCounts::Ignored), jsonField("sent", &webJournalCounts::Sent),
                      jsonField("waiting", &webJournalCounts::Waiting)};
  }
};

// One drawn player of the lobby helper: the mark in the words and the
// colour class the panel shows it with (lobbyLinesFor). Keys in sorted order.
struct webLobbyPlayer {
  std::string Name;
  std::string Tone;  // "present", "wrong", "invited", "declined", "missing"
  bool User = false;
  std::string Word;  // "în lobby", "în echipa greșită", "invitat", "a refuzat", "neinvitat"
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("name", &webLobbyPlayer::Name), jsonField("tone", &webLobbyPlayer::Tone),
                      jsonField("user", &webLobbyPlayer::User), jsonField("word", &webLobbyPlayer::Word)};
  }
};

struct webLobbyTeam {
  std::vector<webLobbyPlayer> Players;
  std::int64_t Side = 0;  // 1 blue, 2 red
  std::string Title;      // "Echipa albastră", "Echipa roșie"
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("players", &webLobbyTeam::Players), jsonField("side", &webLobbyTeam::Side),
                      jsonField("title", &webLobbyTeam::Title)};
  }
};

// The lobby helper under Campionat, as the program decided it: the page
// shows these texts and offers the one button named. Keys in sorted order.
struct webLobby {
  std::string Button;       // "", "createLobby" or "joinTeam": the action the button sends
  std::string ButtonLabel;  // "Creează lobby", "Treci în echipa albastră", ...
  std::string ByHand;       // "de invitat din client: A, B"
  std::string Credentials;  // "Parolă: <password> · Lobby: <name>"
  std::string Failure;      // what the last press could not do
  std::string JoinTeam;     // the value "joinTeam" sends ("1" or "2")
  std::string Line;         // the one line: no client, no lobby, the summary
  std::vector<webLobbyTeam> Teams;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("button", &webLobby::Button),     jsonField("buttonLabel", &webLobby::ButtonLabel),
                      jsonField("byHand", &webLobby::ByHand),     jsonField("credentials", &webLobby::Credentials),
                      jsonField("failure", &webLobby::Failure),   jsonField("joinTeam", &webLobby::JoinTeam),
                      jsonField("line", &webLobby::Line),         jsonField("teams", &webLobby::Teams)};
  }
};
// The lobby as the page receives it; nothing while the championship does
// not include the user.
std::optional<webLobby> webLobbyOf(const lobbyView& view);

// The state object. It stands for a map, so its 41 keys are declared in
// sorted (byte) order; the nested site and game records keep their own order.
struct webState {
  std::string ActiveName;
  std::string AssetVersion;
  std::string BuildPlayer;
  std::optional<std::vector<historyBuild>> Builds;
  bool Collapsed = false;
  bool Compact = true;
  bool Connected = false;
  std::string Discord;
  std::map<std::string, liveRating> Estimates;
  bool Failed = false;
  std::optional<liveGame> Game;
  // Without a game: the refused game certificate's two lines (what
  // happened, then what to do), empty when simply no game is running.
  std::string GameNote;
  std::string GameScore;
  bool HasData = false;
  // The text for every item id the state shows (game, builds, recommended
  // builds), as the panel names it: the catalogue's name, else "Obiect #id".
  std::map<std::string, std::string> ItemLabels;
  std::map<std::string, std::string> ItemNames;
  // The sync journal: its newest games (at most kJournalShown), the counts,
  // Profil's line of them ("12 trimise · 2 ignorate · 1 în așteptare", or
  // the sentence for an empty journal), and whether Profil shows its view.
  std::vector<webJournalRow> Journal;
  webJournalCounts JournalCounts;
  std::string JournalLine;
  bool JournalOpen = false;
  std::vector<webLivePlayer> LivePlayers;
  bool Loaded = false;
  // The lobby helper (null: no championship with the user in it).
  std::optional<webLobby> Lobby;
  // The failed content's line as the panel's freshness line words it (kept
  // data or none); empty while the content has not failed.
  std::string OfflineLine;
  std::int64_t Opacity = 0;
  bool Overlay = false;
  // The names of the board row and the championship player that are the
  // user's (userNamesIn: one each at most), as written here, sorted and
  // distinct: the page marks a row by looking its name up, since it has no
  // case folding of its own to match the panel's.
  std::vector<std::string> OwnNames;
  std::string Owner;
  std::string PlayerKey;
  std::vector<webPlayerRow> Players;
  std::optional<webProfile> Profile;
  bool RandomBusy = false;
  std::string RandomMessage;
  std::optional<buildRecommendations> Recommendations;
  bool RecommendationsFailed = false;
  bool RefreshPending = false;
  std::optional<overlaySeries> Series;
  bool SeriesMatches = false;
  bool ShowPair = false;
  std::string Status;
  std::int64_t Tab = 0;

  static constexpr auto jsonFields() {
    return std::tuple{jsonField("activeName", &webState::ActiveName),
                      jsonField("assetVersion", &webState::AssetVersion),
                      jsonField("buildPlayer", &webState::BuildPlayer),
                      jsonField("builds", &webState::Builds),
                      jsonField("collapsed", &webState::Collapsed),
                      jsonField("compact", &webState::Compact),
                      jsonField("connected", &webState::Connected),
                      jsonField("discord", &webState::Discord),
                      jsonField("estimates", &webState::Estimates),
                      jsonField("failed", &webState::Failed),
                      jsonField("game", &webState::Game),
                      jsonField("gameNote", &webState::GameNote),
                      jsonField("gameScore", &webState::GameScore),
                      jsonField("hasData", &webState::HasData),
                      jsonField("itemLabels", &webState::ItemLabels),
                      jsonField("itemNames", &webState::ItemNames),
                      jsonField("journal", &webState::Journal),
                      jsonField("journalCounts", &webState::JournalCounts),
                      jsonField("journalLine", &webState::JournalLine),
                      jsonField("journalOpen", &webState::JournalOpen),
                      jsonField("livePlayers", &webState::LivePlayers),
                      jsonField("loaded", &webState::Loaded),
                      jsonField("lobby", &webState::Lobby),
                      jsonField("offlineLine", &webState::OfflineLine),
                      jsonField("opacity", &webState::Opacity),
                      jsonField("overlay", &webState::Overlay),
                      jsonField("ownNames", &webState::OwnNames),
                      jsonField("owner", &webState::Owner),
                      jsonField("playerKey", &webState::PlayerKey),
                      jsonField("players", &webState::Players),
                      jsonField("profile", &webState::Profile),
                      jsonField("randomBusy", &webState::RandomBusy),
                      jsonField("randomMessage", &webState::RandomMessage),
                      jsonField("recommendations", &webState::Recommendations),
                      jsonField("recommendationsFailed", &webState::RecommendationsFailed),
                      jsonField("refreshPending", &webState::RefreshPending),
                      jsonField("series", &webState::Series),
                      jsonField("seriesMatches", &webState::SeriesMatches),
                      jsonField("showPair", &webState::ShowPair),
                      jsonField("status", &webState::Status),
                      jsonField("tab", &webState::Tab)};
  }
};

// The live kill score, ORDER first: "12–7".
std::string fmtScore(std::int64_t order, std::int64_t chaos);

// The overlay opacity in percent, rounded: 229 -> 90, 255 -> 100, 128 -> 50.
std::int64_t opacityPercent(int alpha);

// A live player's picture on Data Dragon: the raw champion name without its
// prefix, else the champion name, in ASCII letters and digits with their
// case (the image names are case-sensitive); Wukong's pictures are filed
// under MonkeyKing, as his build key is.
std::string championImageKey(const livePlayer& player);

// An item's text: the catalogue's name, else "Obiect #<id>", as
// overlayAssets::overlayItemName gives it to the panel.
std::string itemLabel(const std::map<std::string, std::string>& names, std::int64_t id);

webState buildWebState(const uiState& ui, const surfaceSnapshot& s);

// A name as the page receives it: cut, when it is long, on a character
// boundary at the length every name of the state is cut to.
std::string webName(std::string_view name);

// Compact JSON with the page's settings (sorted keys, record order, < > &
// and U+2028/U+2029 escaped). Fails for a number that is not finite.
result<std::string> writeWebState(const webState& state);

// The script that hands a state text to the page, as a single-quoted string
// literal the script parses (JSON.parse); a page without the hook ignores it.
std::string webUpdateScript(const std::string& stateText);

// Sends the page its state, but only when the text changed since the last
// one sent. The host plugs in how a script runs in the page.
class webPublisher {
 public:
  using scriptRunner = std::function<void(const std::string& script)>;

  explicit webPublisher(scriptRunner eval = {}) : eval_(std::move(eval)) {}

  void setEval(scriptRunner eval) { eval_ = std::move(eval); }

  // Nothing unless the page is live, the window shown and the program not
  // shutting down; then a new snapshot is taken. True when a new state was
  // sent.
  bool publishWebUI(uiCore& core);

  // A new page must receive the full state once.
  void forgetLastState() {
    lastWebState_.clear();
    lastView_.reset();
  }
  const std::string& lastWebState() const { return lastWebState_; }
  // How many states were built and how many of them sent, since the start.
  std::uint64_t statesBuilt() const { return built_; }
  std::uint64_t statesSent() const { return sent_; }

  // What a state is built from besides the snapshot's content: its
  // generation and the UI state's fields the page reads.
  struct viewKey {
    std::uint64_t Generation = 0;
    overlayTab Tab = overlayTab::live;
    bool Overlay = false;
    bool Collapsed = false;
    bool ShowPair = false;
    bool JournalOpen = false;
    int Alpha = 0;
    std::string BuildPlayer;
    bool operator==(const viewKey&) const = default;
  };

 private:
  scriptRunner eval_;
  std::string lastWebState_;
  std::optional<viewKey> lastView_;
  std::uint64_t built_ = 0;
  std::uint64_t sent_ = 0;
};

}  // namespace qv
