#include "webui/webui_state.h"

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "overlay/assets.h"
#include "overlay/overlay_feed.h"

namespace qv {

std::string fmtScore(std::int64_t order, std::int64_t chaos) {
  return std::to_string(order) + "\u2013" + std::to_string(chaos);
}

std::int64_t opacityPercent(int alpha) { return (static_cast<std::int64_t>(alpha) * 100 + 127) / 255; }

std::int64_t winPercent(std::int64_t wins, std::int64_t games) {
  if (games < 1) return 0;
  // 128 bits hold wins x 100 for any 64-bit wins; C++ division truncates,
  // as the panel's does.
  const __int128 rate = static_cast<__int128>(wins) * 100 / games;
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  return rate > kMax ? kMax : rate < kMin ? kMin : static_cast<std::int64_t>(rate);
}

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
    rows.push_back({r.Champion, r.Games, r.Name, r.Rating, winPercent(r.Wins, r.Games), r.Wins});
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

// Texts from outside (the site, the live game, Data Dragon) are cut here so
// that a hostile or broken peer cannot make every state, and every update of
// the page, as large as it likes. Names keep their first kWebNameCap bytes
// on a character boundary: equal names stay equal, and the page cuts
// nothing shorter. Messages are allowed more.
constexpr std::size_t kWebNameCap = 256;
constexpr std::size_t kWebMessageCap = 1024;

void clip(std::string& text, std::size_t cap) {
  if (text.size() <= cap) return;
  std::size_t end = cap;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

// Matched on the whole names, as the panel matches them, then written as the
// rows' names will be written (cut), so that the page finds each row's name.
std::vector<std::string> ownNames(const webState& w, const dashboard& d) {
  std::vector<std::string> names;
  const auto take = [&](const std::string& name) {
    if (!isUser(name, d)) return;
    names.push_back(name);
    clip(names.back(), kWebNameCap);
  };
  for (const auto& r : w.Players) take(r.Name);
  if (w.Series) {
    for (const auto& team : w.Series->Teams) {
      for (const auto& p : team.Players) take(p.Name);
    }
  }
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void clipTexts(webState& w) {
  for (std::string* t : {&w.ActiveName, &w.AssetVersion, &w.BuildPlayer, &w.Discord, &w.GameScore, &w.Owner,
                         &w.PlayerKey}) {
    clip(*t, kWebNameCap);
  }
  clip(w.Status, kWebMessageCap);
  clip(w.RandomMessage, kWebMessageCap);
  for (auto& r : w.Players) {
    clip(r.Name, kWebNameCap);
    clip(r.Champion, kWebNameCap);
  }
  if (w.Profile) clip(w.Profile->Champion, kWebNameCap);
  if (w.Series) {
    for (std::string* t : {&w.Series->ID, &w.Series->Name, &w.Series->Status}) clip(*t, kWebNameCap);
    for (auto& team : w.Series->Teams) {
      for (auto& p : team.Players) clip(p.Name, kWebNameCap);
    }
  }
  if (w.Game) {
    for (auto& p : w.Game->Players) {
      for (std::string* t : {&p.Name, &p.RiotID, &p.RiotName, &p.Champion, &p.RawChampion, &p.Team}) {
        clip(*t, kWebNameCap);
      }
      for (auto& item : p.Items) clip(item.Name, kWebNameCap);
    }
    clip(w.Game->Active.Name, kWebNameCap);
    clip(w.Game->Active.RiotID, kWebNameCap);
    clip(w.Game->Data.Mode, kWebNameCap);
  }
  if (w.Builds) {
    for (auto& b : *w.Builds) {
      clip(b.ID, kWebNameCap);
      clip(b.Champion, kWebNameCap);
    }
  }
  if (w.Recommendations) {
    clip(w.Recommendations->Champion, kWebNameCap);
    for (auto& b : w.Recommendations->Builds) clip(b.Player, kWebNameCap);
  }
  if (std::ranges::any_of(w.Estimates, [](const auto& e) { return e.first.size() > kWebNameCap; })) {
    std::map<std::string, liveRating> cut;
    for (auto& [name, estimate] : w.Estimates) {
      std::string key = name;
      clip(key, kWebNameCap);
      cut.insert_or_assign(std::move(key), estimate);
    }
    w.Estimates = std::move(cut);
  }
  for (auto& [id, name] : w.ItemNames) clip(name, kWebNameCap);
  for (auto& [id, name] : w.ItemLabels) clip(name, kWebNameCap);
  for (auto& p : w.LivePlayers) {
    clip(p.Name, kWebNameCap);
    clip(p.ChampionImage, kWebNameCap);
  }
}

}  // namespace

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
  if (c.Failed) w.OfflineLine = overlayFreshness(c, ui.currentTab, s.Now);
  w.Players = webRows(c.Players, ui.currentTab);
  w.Profile = ownFigures(c.Players, d);
  w.Series = c.Series;
  w.OwnNames = ownNames(w, d);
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
  clipTexts(w);
  return w;
}

result<std::string> writeWebState(const webState& state) {
  return encodeJson(state, jsonWriteOptions{.escapeLineSeparators = true});
}

std::string webUpdateScript(const std::string& stateText) {
  // Handed over as a string the page parses, never as an object literal: a
  // literal's "__proto__" key (a player's name, an item id) would set the
  // object's prototype, where JSON.parse keeps it as data.
  const std::string literal =
      encodeJson(stateText, jsonWriteOptions{.escapeLineSeparators = true}).value_or("\"{}\"");
  return "window.quarvelinUpdate&&window.quarvelinUpdate(JSON.parse(" + literal + "))";
}

bool webPublisher::publishWebUI(const uiState& ui, uiHost& host) {
  if (!ui.webActive || ui.shuttingDown || !ui.surfaceVisible) return false;
  const sharedSnapshot shown = host.takeSnapshot();
  auto text = writeWebState(buildWebState(ui, *shown));
  if (!text) return false;  // a state that cannot be written is not sent
  if (*text == lastWebState_) return false;
  lastWebState_ = std::move(*text);
  if (eval_) eval_(webUpdateScript(lastWebState_));
  return true;
}

}  // namespace qv
