// The overlay's tabs. One type for the UI state, the feed's requests, the
// loader and the surfaces; the numbers are the ones the page speaks, so they
// never change.
#pragma once

#include <utility>

namespace qv {

enum class overlayTab : int {
  live = 0,             // "Meci": the live game
  championship = 1,     // "Campionat": the championship and Random
  last10 = 2,           // "Last 10" leaderboard
  overall = 3,          // "Overall" leaderboard
  profile = 4,          // "Profil": the profile and pairing
  player = 5,           // one player's recent matches, opened from a row; no label of its own
  recommendations = 6,  // build recommendations: loaded with the live game, never shown as a tab
};

// The tab's number, as the page and the cache keys write it.
constexpr int tabNumber(overlayTab tab) { return std::to_underlying(tab); }

}  // namespace qv
