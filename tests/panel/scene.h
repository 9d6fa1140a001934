// Small builders for what a paint reads, and a painted picture read back
// through the recording canvas.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "overlay/overlay_data.h"
#include "ui/ui_state.h"
#include "panel/frame.h"
#include "panel/painter.h"
#include "panel/recording_canvas.h"

namespace qv::test {

inline boardPlayer player(std::string name, double r10, std::int64_t g10, std::int64_t w10, double r100 = 0,
                          std::int64_t g100 = 10, std::int64_t w100 = 0, std::string champion = "Ahri") {
  boardPlayer p;
  p.Name = std::move(name);
  p.Rating10 = r10;
  p.Games10 = g10;
  p.Wins10 = w10;
  p.Rating100 = r100;
  p.Games100 = g100;
  p.Wins100 = w100;
  p.Champion10.Name = champion;
  p.Champion100.Name = champion;
  return p;
}

// n players rated 9.00, 8.90, ... so they rank in the order made.
inline std::vector<boardPlayer> players(int n) {
  std::vector<boardPlayer> out;
  for (int i = 0; i < n; ++i) out.push_back(player("p" + std::to_string(i + 1), 9.0 - 0.1 * i, 10, 5));
  return out;
}

inline livePlayer live(std::string name, std::string team, std::int64_t kills) {
  livePlayer p;
  p.RiotName = std::move(name);
  p.Team = std::move(team);
  p.Scores.Kills = kills;
  return p;
}

// A live player on a champion, with kills, deaths, assists and the items carried.
inline livePlayer onChampion(std::string name, std::string team, std::string championName, std::int64_t k,
                             std::int64_t d, std::int64_t a, std::vector<std::int64_t> items = {}) {
  livePlayer p = live(std::move(name), std::move(team), k);
  p.Champion = std::move(championName);
  p.Scores.Deaths = d;
  p.Scores.Assists = a;
  for (std::int64_t id : items) p.Items.push_back({id, ""});
  return p;
}

inline recommendedBuild build(std::vector<std::int64_t> items, std::int64_t appearances, std::int64_t wins) {
  recommendedBuild b;
  b.Items.assign(items.begin(), items.end());
  b.Appearances = appearances;
  b.Wins = wins;
  return b;
}

inline buildRecommendations recommendations(std::vector<recommendedBuild> builds) {
  buildRecommendations r;
  r.OK = true;
  r.Sample = 12;
  r.Builds = std::move(builds);
  return r;
}

inline overlayContent loaded(std::string key);

// A game at 12:34 with Ana (the user, on Ahri, carrying 3020, 1001, 3157 and
// 3100), Bogdan, Cezar and Dana (12–9 in kills), then players p5, p6, ... up
// to the count asked.
inline overlayContent game(int players = 4) {
  overlayContent c = loaded("0");
  liveGame g;
  g.Data.Time = 754.9;
  g.Active.RiotID = "Ana#EUNE";
  livePlayer ana = onChampion("Ana", "ORDER", "Ahri", 7, 1, 4, {3020, 1001, 3157, 3100});
  ana.RiotID = "Ana#EUNE";
  ana.Scores.CS = 121;
  ana.Level = 11;
  g.Players = {ana, onChampion("Bogdan", "ORDER", "Jinx", 5, 3, 2), onChampion("Cezar", "CHAOS", "Garen", 9, 6, 1),
               onChampion("Dana", "CHAOS", "Lulu", 0, 4, 8)};
  for (int i = 5; i <= players; ++i) g.Players.push_back(onChampion("p" + std::to_string(i), "CHAOS", "Lux", 0, 0, 0));
  c.Game = g;
  return c;
}

inline overlaySeries series(std::string id, std::int64_t s1, std::int64_t s2, std::vector<std::string> team1,
                            std::vector<std::string> team2) {
  overlaySeries s;
  s.ID = std::move(id);
  s.Score1 = s1;
  s.Score2 = s2;
  for (auto* names : {&team1, &team2}) {
    seriesTeam t;
    t.Number = static_cast<std::int64_t>(s.Teams.size()) + 1;
    for (auto& n : *names) t.Players.push_back({n, std::nullopt});
    s.Teams.push_back(std::move(t));
  }
  return s;
}

// A content that loaded at a fixed time ("board" when no key is given).
inline overlayContent loaded() { return loaded("board"); }
inline overlayContent loaded(std::string key) {
  overlayContent c;
  c.Key = std::move(key);
  c.At = wallTime{} + std::chrono::hours(480000);
  return c;
}

// Draws the whole surface for ui and scene on a recording canvas.
inline recordingCanvas paint(const uiState& ui, const panelScene& scene) {
  recordingCanvas dc;
  painter p(dc, ui.uiScale);
  drawOverlay(p, ui, scene);
  return dc;
}

// The text drawn inside the box's band (a text entry whose rectangle starts at y).
inline std::vector<std::string> textsAtY(const recordingCanvas& dc, int y) {
  std::vector<std::string> out;
  for (const auto& op : dc.ops()) {
    if (op.Kind == drawOp::kind::text && op.Area.Top == y) out.push_back(op.Text);
  }
  return out;
}

// The picture without the header's icons (polylines), one line per entry.
inline std::vector<std::string> withoutIcons(const recordingCanvas& dc) {
  std::vector<std::string> out;
  for (const auto& op : dc.ops()) {
    if (op.Kind != drawOp::kind::polyline) out.push_back(op.describe());
  }
  return out;
}

// The kinds of the entries in drawing order: "fill bitmap text polyline ...".
inline std::string kinds(const recordingCanvas& dc) {
  std::string out;
  for (const auto& op : dc.ops()) {
    const std::string line = op.describe();
    if (!out.empty()) out += ' ';
    out += line.substr(0, line.find(' '));
  }
  return out;
}

}  // namespace qv::test
