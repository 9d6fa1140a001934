// What both faces decide the same way about what they show: the
// leaderboard's rows with the figures of the tab's span, which names are the
// user's, each side's kills, and whether there is anything to show yet. The
// panel draws these and the page's state carries them, so the two never
// drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/overlay_data.h"
#include "sync/ui_channel.h"

namespace qv {

// A leaderboard row as both faces show it: the all-time figures on the
// Overall tab, the last-10 ones everywhere else.
struct boardRow {
  std::string Name;
  std::string Champion;
  std::int64_t Games = 0;
  std::int64_t Wins = 0;
  double Rating = 0;
};
std::vector<boardRow> boardRows(const std::vector<boardPlayer>& players, overlayTab tab);

// The name may be the user's: the dashboard's PlayerKey, without regard to
// case (Unicode simple folding). Never without an account. Look-alikes pass
// too (a Kelvin sign for K, a long s for s), so several rows can: which one
// is the user's is userRow's and userNamesIn's to say.
bool isUser(std::string_view name, const dashboard& d);
// The user's one row on the board (all its players, ranked or not): the
// first named exactly the PlayerKey, else the first isUser accepts.
std::optional<boardPlayer> userRow(const std::vector<boardPlayer>& players, const dashboard& d);

// The user's name on each list both faces mark, at most one each: on the
// board the name of userRow; in the championship's teams the board's name
// when a team holds it, else the PlayerKey as written, else the first name
// isUser accepts, never one the board gives another row.
struct userNames {
  std::optional<std::string> Board;
  std::optional<std::string> Series;
};
userNames userNamesIn(const std::vector<boardPlayer>& players, const std::optional<overlaySeries>& series,
                      const dashboard& d);

// Each side's kills in a live game: ORDER's, then CHAOS's (saturating).
struct teamKills {
  std::int64_t Order = 0;
  std::int64_t Chaos = 0;
};
teamKills killsBySide(const liveGame& game);

// Nothing to show yet: no content for the request, or a failure before any
// load succeeded.
bool noData(const overlayContent& content);

}  // namespace qv
