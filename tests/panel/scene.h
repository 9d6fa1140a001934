// Small builders for what a paint reads, and a painted picture read back
// through the recording canvas.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "overlay/overlay_data.h"
#include "overlay/ui_state.h"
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

// A content that loaded at a fixed time.
inline overlayContent loaded(std::string key = "board") {
  overlayContent c;
  c.Key = std::move(key);
  c.At = wallTime{} + std::chrono::hours(480000);
  return c;
}

// Draws the whole surface for ui and scene on a recording canvas.
inline recordingCanvas paint(uiState& ui, const panelScene& scene) {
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
