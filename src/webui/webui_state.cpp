#include "webui/webui_state.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/saturating.h"
#include "base/text.h"
#include "overlay/assets.h"
#include "overlay/overlay_feed.h"
#include "ui/text_caps.h"

namespace qv {

std::string fmtScore(std::int64_t order, std::int64_t chaos) {
  return std::to_string(order) + "\u2013" + std::to_string(chaos);
}

std::int64_t opacityPercent(int alpha) { return (static_cast<std::int64_t>(alpha) * 100 + 127) / 255; }

std::string championImageKey(const livePlayer& player) {
  if (player.championKey() == "monkeyking") return "MonkeyKing";
  constexpr std::string_view kRawPrefix = "game_character_displayname_";
  std::string_view from = player.Champion;
  if (std::string_view(player.RawChampion).starts_with(kRawPrefix)) {
    from = std::string_view(player.RawChampion).substr(kRawPrefix.size());
  }
  std::string key;
  for (const char c : from) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

std::string itemLabel(const std::map<std::string, std::string>& names, std::int64_t id) {
  if (auto it = names.find(std::to_string(id)); it != names.end() && !it->second.empty()) return it->second;
  return stringPrintf("Obiect #%lld", static_cast<long long>(id));
}

namespace {

std::vector<webPlayerRow> webRows(const std::vector<boardPlayer>& players, overlayTab tab) {
  std::vector<webPlayerRow> rows;
  for (auto& r : boardRows(players, tab)) {
    rows.push_back({r.Champion, r.Games, r.Name, r.Rating, wholePercent(r.Wins, r.Games), r.Wins});
  }
  return rows;
}

// Named for every item slot either face shows (the first kItemSlots of each
// list); an empty slot (0 or less) has no name.
std::map<std::string, std::string> itemLabels(const overlayContent& c, const std::map<std::string, std::string>& names) {
  std::map<std::string, std::string> labels;
  const auto take = [&](std::int64_t id) {
    if (id > 0) labels.try_emplace(std::to_string(id), itemLabel(names, id));
  };
  const auto takeAll = [&](const std::vector<std::int64_t>& ids) {
    for (std::size_t i = 0; i < std::min(ids.size(), kItemSlots); ++i) take(ids[i]);
  };
  if (c.Game) {
    for (const auto& p : c.Game->Players) {
      for (std::size_t i = 0; i < std::min(p.Items.size(), kItemSlots); ++i) take(p.Items[i].ID);
    }
  }
  for (const auto& b : c.Builds) takeAll(b.Items);
  if (c.Recommendations) {
    for (const auto& b : c.Recommendations->Builds) takeAll(b.Items);
  }
  return labels;
}

std::optional<webProfile> ownFigures(const std::vector<boardPlayer>& players, const dashboard& d) {
  // Without an account there is no "own" row, whatever the board holds.
  const auto mine = userRow(players, d);
  if (!mine) return std::nullopt;
  return webProfile{mine->Champion10.Name, mine->Rating10, mine->Rating100};
}

// The names the panel marks (one on the board, one in the teams), found on
// the whole names, then written as the rows' names will be written (cut), so
// that the page finds each row's name.
std::vector<std::string> ownNames(const overlayContent& c, const dashboard& d) {
  std::vector<std::string> names;
  const userNames mine = userNamesIn(c.Players, c.Series, d);
  for (const auto& name : {mine.Board, mine.Series}) {
    if (name) names.push_back(webName(*name));
  }
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Texts from outside (the site, the live game, Data Dragon) are cut with the
// caps the panel draws by, so that a hostile or broken peer cannot make every
// state, and every update of the page, as large as it likes.
void clipTexts(webState& w) {
  for (std::string* t : {&w.ActiveName, &w.AssetVersion, &w.BuildPlayer, &w.Discord, &w.GameScore, &w.Owner,
                         &w.PlayerKey}) {
    clip(*t, kNameCap);
  }
  clip(w.Status, kMessageCap);
  clip(w.RandomMessage, kMessageCap);
  for (auto& r : w.Players) {
    clip(r.Name, kNameCap);
    clip(r.Champion, kNameCap);
  }
  if (w.Profile) clip(w.Profile->Champion, kNameCap);
  if (w.Series) {
    for (std::string* t : {&w.Series->ID, &w.Series->Name, &w.Series->Status}) clip(*t, kNameCap);
    for (auto& team : w.Series->Teams) {
      for (auto& p : team.Players) clip(p.Name, kNameCap);
    }
  }
  if (w.Game) {
    for (auto& p : w.Game->Players) {
      for (std::string* t : {&p.Name, &p.RiotID, &p.RiotName, &p.Champion, &p.RawChampion, &p.Team}) {
        clip(*t, kNameCap);
      }
      for (auto& item : p.Items) clip(item.Name, kNameCap);
    }
    clip(w.Game->Active.Name, kNameCap);
    clip(w.Game->Active.RiotID, kNameCap);
    clip(w.Game->Data.Mode, kNameCap);
  }
  if (w.Builds) {
    for (auto& b : *w.Builds) {
      clip(b.ID, kNameCap);
      clip(b.Champion, kNameCap);
    }
  }
  if (w.Recommendations) {
    clip(w.Recommendations->Champion, kNameCap);
    for (auto& b : w.Recommendations->Builds) clip(b.Player, kNameCap);
  }
  if (std::ranges::any_of(w.Estimates, [](const auto& e) { return e.first.size() > kNameCap; })) {
    std::map<std::string, liveRating> cut;
    for (auto& [name, estimate] : w.Estimates) {
      std::string key = name;
      clip(key, kNameCap);
      cut.insert_or_assign(std::move(key), estimate);
    }
    w.Estimates = std::move(cut);
  }
  for (auto& [id, name] : w.ItemNames) clip(name, kNameCap);
  for (auto& [id, name] : w.ItemLabels) clip(name, kNameCap);
  for (auto& p : w.LivePlayers) {
    clip(p.Name, kNameCap);
    clip(p.ChampionImage, kNameCap);
  }
}

}  // namespace

std::string webName(std::string_view name) {
  std::string cut(name.substr(0, kNameCap + 1));
  clip(cut, kNameCap);
  return cut;
}

std::optional<webLobby> webLobbyOf(const lobbyView& view) {
  lobbyLines lines = lobbyLinesFor(view);
  if (!lines.Shown) return std::nullopt;
  webLobby w;
  if (lines.Button == lobbyButton::create) w.Button = "createLobby";
  if (lines.Button == lobbyButton::join) {
    w.Button = "joinTeam";
    w.JoinTeam = std::to_string(lines.JoinSide);
  }
  w.ButtonLabel = std::move(lines.ButtonLabel);
  w.ByHand = std::move(lines.ByHand);
  w.Credentials = std::move(lines.Credentials);
  w.Failure = std::move(lines.Failure);
  w.Line = std::move(lines.Line);
  for (lobbyTeamLines& team : lines.Teams) {
    webLobbyTeam t{{}, team.Side, std::string(sideTitle(team.Side))};
    for (lobbyPlayerLine& p : team.Players) {
      t.Players.push_back({std::move(p.Name), std::string(markClass(p.Mark)), p.User, std::string(markWord(p.Mark))});
    }
    w.Teams.push_back(std::move(t));
  }
  return w;
}

webState buildWebState(const uiState& ui, const surfaceSnapshot& s) {
  const overlayContent& c = s.Content;
  const dashboard& d = s.Sync.Dashboard;
  webState w;
  w.Tab = tabNumber(ui.currentTab);
  w.Compact = true;
  w.Overlay = ui.overlayMode;
  w.Collapsed = ui.collapsed;
  w.Connected = d.Connected;
  w.Owner = d.Owner;
  w.PlayerKey = d.PlayerKey;
  w.Discord = d.Discord;
  w.ShowPair = ui.showPair;
  w.Status = s.Sync.StatusText;
  w.RefreshPending = s.Refresh.Pending;
  w.RandomBusy = s.RandomBusy;
  w.RandomMessage = s.RandomMessage;
  w.Loaded = !c.Key.empty();
  w.Failed = c.Failed;
  w.HasData = c.At != wallTime{};
  // The failure's wording does not depend on the time; the rest of the
  // freshness line ("acum N min") does, and the page does not show it.
  if (c.Failed) w.OfflineLine = overlayFreshness(c, ui.currentTab, wallTime{});
  w.Players = webRows(c.Players, ui.currentTab);
  w.Profile = ownFigures(c.Players, d);
  w.Series = c.Series;
  w.OwnNames = ownNames(c, d);
  w.Game = c.Game;
  if (liveCertificateRefused(c)) w.GameNote = c.Note;
  if (!c.Builds.empty()) w.Builds = c.Builds;
  w.BuildPlayer = ui.buildPlayer;
  w.Recommendations = c.Recommendations;
  w.RecommendationsFailed = c.RecommendationsFailed;
  if (c.Game) {
    const liveGame& game = *c.Game;
    const teamKills kills = killsBySide(game);
    w.GameScore = fmtScore(kills.Order, kills.Chaos);
    if (const livePlayer* me = game.activePlayer()) w.ActiveName = me->name();
    for (const auto& p : game.Players) w.LivePlayers.push_back({championImageKey(p), p.name()});
    for (const auto& p : game.Players) {
      // A later player with the same display name replaces an earlier one.
      if (auto estimate = estimateLiveRating(&game, &p)) w.Estimates.insert_or_assign(p.name(), *estimate);
    }
  }
  w.SeriesMatches = seriesMatchesGame(c.Series ? &*c.Series : nullptr, c.Game ? &*c.Game : nullptr, d.PlayerKey,
                                      d.Owner);
  w.Opacity = opacityPercent(ui.overlayAlpha);
  // Never empty: the page builds no address of its own choosing.
  w.AssetVersion = s.AssetVersion.empty() ? kBuiltInAssetVersion : s.AssetVersion;
  w.ItemNames = s.ItemNames;
  w.ItemLabels = itemLabels(c, s.ItemNames);
  const journalView& journal = *s.Sync.Journal;
  // Cut as the panel draws them (journalRows).
  for (journalRow& row : journalRows(journal)) {
    w.Journal.push_back({row.CanRetry, std::move(row.Champion), std::move(row.GameID), std::move(row.Outcome),
                         std::move(row.Reason), std::string(toneName(row.Tone)), std::move(row.When)});
  }
  w.JournalCounts = {journal.Ignored, journal.Uploaded, journal.Waiting};
  w.JournalLine = journalCountsLine(journal);
  w.JournalOpen = journalShown(ui, d);
  w.Lobby = webLobbyOf(s.Lobby);
  clipTexts(w);
  return w;
}

result<std::string> writeWebState(const webState& state) {
  return encodeJson(state, jsonWriteOptions{.escapeLineSeparators = true});
}

std::string webUpdateScript(const std::string& stateText) {
  // Handed over as a string the page parses, never as an object literal: a
  // literal's "__proto__" key (a player's name, an item id) would set the
  // object's prototype, where JSON.parse keeps it as data. The string is in
  // single quotes, so the JSON text's many double quotes go over as they are.
  static constexpr std::string_view kHead = "window.quarvelinUpdate&&window.quarvelinUpdate(JSON.parse('";
  static constexpr std::string_view kTail = "'))";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string script;
  script.reserve(kHead.size() + stateText.size() + stateText.size() / 16 + kTail.size());
  script += kHead;
  // The bytes that may need more than a copy: the quote, the backslash,
  // control bytes, and 0xE2, the first byte of the line separators. Every
  // other byte goes over in runs.
  static constexpr auto kMaybeEscaped = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[b] = true;
    t['\\'] = t['\''] = t[0xE2] = true;
    return t;
  }();
  const std::size_t size = stateText.size();
  std::size_t run = 0;  // the start of the bytes not yet copied
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(stateText[i]);
    if (!kMaybeEscaped[b]) continue;
    const bool separator = b == 0xE2 && i + 2 < size && stateText[i + 1] == '\x80' &&
                           (stateText[i + 2] == '\xA8' || stateText[i + 2] == '\xA9');
    if (b == 0xE2 && !separator) continue;
    script.append(stateText, run, i - run);
    if (b == '\\' || b == '\'') {
      script += '\\';
      script += static_cast<char>(b);
    } else if (separator) {
      // A line terminator in older script grammars.
      script += stateText[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      script += "\\x";
      script += kHex[b >> 4];
      script += kHex[b & 0xF];
    }
    run = i + 1;
  }
  script.append(stateText, run);
  script += kTail;
  return script;
}

bool webPublisher::publishWebUI(uiCore& core) {
  const uiState& ui = core.ui();
  if (!ui.webActive || ui.shuttingDown || !ui.surfaceVisible) return false;
  const sharedSnapshot shown = core.takeSnapshot();
  viewKey view{shown->Generation, ui.currentTab, ui.overlayMode, ui.collapsed, ui.showPair, ui.journalOpen,
               ui.overlayAlpha, ui.buildPlayer};
  // The state this would build is the one built last time.
  if (lastView_ && *lastView_ == view) return false;
  lastView_ = std::move(view);
  ++built_;
  auto text = writeWebState(buildWebState(ui, *shown));
  if (!text) return false;  // a state that cannot be written is not sent
  if (*text == lastWebState_) return false;
  lastWebState_ = std::move(*text);
  ++sent_;
  if (eval_) eval_(webUpdateScript(lastWebState_));
  return true;
}

}  // namespace qv
