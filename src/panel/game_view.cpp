// Tab 0 ("Meci"): without a game, what the championship stands at; with one,
// its clock and kill score, the Build / Scor / Eu switch and below it the
// community's recommended build for the user's champion, the score list of
// every player, or the detail of one focused player.
#include <algorithm>
#include <vector>

#include "base/saturating.h"
#include "base/text.h"
#include "panel/theme.h"
#include "panel/views.h"
#include "ui/text_caps.h"

namespace qv {

namespace {

// compactItems and the owned marks both stop at kItemSlots while the row's layout is built for
// kItemRowSlots, so the two counts have to move together.
static_assert(kItemRowSlots == static_cast<int>(kItemSlots), "the item row shows every slot the content holds");

// std::int64_t is long on some platforms and long long on others; the cast gives %lld the exact
// type it expects.
long long ll(std::int64_t v) { return static_cast<long long>(v); }

// One id per entry, in the player's own order, with zeros and duplicates kept: compactItems uses
// the index as the slot, so dropping an empty entry here would shift the later pictures left.
std::vector<std::int64_t> itemIds(const livePlayer& player) {
  std::vector<std::int64_t> ids;
  ids.reserve(player.Items.size());
  for (const liveItem& item : player.Items) ids.push_back(item.ID);
  return ids;
}

std::string cut(std::string_view name) { return std::string(clipped(name, kNameCap)); }

// "12:34 · 12–9": the clock in whole seconds, then each side's kills.
std::string gameLine(const liveGame& game) {
  // 754.9 seconds become 754 and print as 12:34. Minutes are not wrapped into hours, so 3725
  // seconds print as 62:05.
  const long long seconds = saturatingTruncate(game.Data.Time);  // the fraction dropped
  const teamKills kills = killsBySide(game);
  return stringPrintf("%02lld:%02lld · %lld–%lld", seconds / 60, seconds % 60, ll(kills.Order), ll(kills.Chaos));
}

// Both branches only choose the text on top and where the championship line goes; that line and
// the footer are then drawn in either case.
void drawNoGame(painter& p, const panelView& view, const overlayContent& c) {
  int seriesTop = 88;
  if (liveCertificateRefused(c)) {
    // A refused certificate is not "no game": say so, and what to do, on up
    // to two wrapped lines below; the championship line moves down past them.
    const std::string_view note = c.Note;
    // The note is split at its first line break: the part before it is the headline. Without a
    // break, cut is npos and substr takes the whole note. The local name hides the cut() function
    // inside this block only; the series line below calls the function again.
    const std::size_t cut = note.find("\r\n");
    p.overlayTextAt(note.substr(0, cut), 12, 65, 296, 16, palette.Primary, fontId::small, align::left);
    // The test matters because npos + 2 wraps round to 1, which would draw the note a second time
    // from its second character. The + 2 steps over the CR and LF. textAt takes right and bottom
    // edges, not a width and height, so 12 to 308 is the same 296-wide column as the headline.
    if (cut != std::string_view::npos) {
      p.textAt(note.substr(cut + 2), 12, 82, 308, 112, palette.Secondary, fontId::small, dtWordBreak);
    }
    // Two units below the wrapped text's bottom edge at 112.
    seriesTop = 114;
  } else {
    p.overlayTextAt(kNoGameNote, 12, 65, 296, 16, palette.Primary, fontId::small, align::left);
  }
  if (c.Series) {
    const overlaySeries& s = *c.Series;
    p.overlayTextAt("BO3 #" + cut(s.ID) + stringPrintf("   %lld — %lld", ll(s.Score1), ll(s.Score2)), 12, seriesTop,
                    296, 16, palette.Accent, fontId::small, align::left);
  }
  compactFooter(p, view, "Datele apar când intri în joc", 0, 1);
}

// Shows any player, not just the local one, so the items carry no owned marks; those belong to
// drawBuild, which compares against the user's own items.
void drawPlayerDetail(painter& p, const panelScene& scene, const livePlayer& player) {
  p.overlayTextAt(cut(player.Champion) + " · " + cut(player.name()), 12, 54, 296, 16, palette.Accent, fontId::small,
                  align::left);
  const liveScores& s = player.Scores;
  p.overlayTextAt(stringPrintf("%lld/%lld/%lld · %lld CS · Lv %lld", ll(s.Kills), ll(s.Deaths), ll(s.Assists),
                               ll(s.CS), ll(player.Level)),
                  12, 70, 296, 16, palette.Secondary, fontId::small, align::left);
  const std::vector<std::int64_t> ids = itemIds(player);
  compactItems(p, scene, ids);
  compactFooter(p, scene.View, "‹ Înapoi la meci", 0, 1);
}

// The entry matching GameView is drawn in the primary colour, the rest in the secondary one. A
// GameView outside 0 and 1 lights none of them.
void drawSwitch(painter& p, const panelView& view) {
  for (int i = 0; i < static_cast<int>(kSwitchEntries.size()); ++i) {
    // "Eu" shows the user's own player: an action, never the current view.
    const bool current = i < 2 && i == view.GameView;
    p.overlayTextAt(kSwitchEntries[i].Label, kSwitchEntries[i].Text, current ? palette.Primary : palette.Secondary,
                    fontId::small, align::centre);
  }
}

// One page of players, in the order the game lists them. With five rows to a page and ten players,
// page 1 draws players 5 to 9 on rows 0 to 4: the index runs over the whole list, and the
// remainder gives the row.
void drawScores(painter& p, const panelView& view, const liveGame& game) {
  const int count = static_cast<int>(game.Players.size());
  const int pages = pageCount(count);
  const int page = within(view.PageIndex, pages);
  // The upper bound is cut to count so that a last page that is not full stops at the final player
  // instead of reading past the list.
  for (int i = kRowsPerPage * page; i < std::min(kRowsPerPage * page + kRowsPerPage, count); ++i) {
    const livePlayer& player = game.Players[i];
    const int y = kScoreTop + kScorePitch * (i % kRowsPerPage);
    p.overlayTextAt(cut(player.name()), 12, y, 129, 16, palette.Primary, fontId::small, align::left);
    p.overlayTextAt(cut(player.Champion), 144, y, 85, 16, palette.Secondary, fontId::small, align::left);
    const liveScores& s = player.Scores;
    p.overlayTextAt(stringPrintf("%lld/%lld/%lld", ll(s.Kills), ll(s.Deaths), ll(s.Assists)), 233, y, 75, 16,
                    palette.Primary, fontId::small, align::right);
  }
  // Pages are counted from 0 in the state and from 1 on screen; max keeps the total at 1 or more
  // even for an empty list.
  compactFooter(p, view, stringPrintf("Scor · %d/%d", page + 1, std::max(pages, 1)), page, pages);
}

// Needs the local player first, for the champion's name and the owned marks, then at least one
// recommended build; each missing piece ends the drawing with its own message.
void drawBuild(painter& p, const panelScene& scene, const liveGame& game) {
  const overlayContent& c = scene.shown().Content;
  const livePlayer* me = game.activePlayer();
  if (me == nullptr) {
    p.overlayTextAt("Jucătorul local nu este identificat", 12, 83, 296, 16, palette.Secondary, fontId::small,
                    align::left);
    return;
  }
  // The order of the two tests matters: Builds can be read only once Recommendations is known to
  // be there. Past this point the list has at least one build, which the subscript below depends
  // on.
  if (!c.Recommendations || c.Recommendations->Builds.empty()) {
    p.overlayTextAt(cut(me->Champion), 12, 76, 296, 16, palette.Primary, fontId::small, align::left);
    p.overlayTextAt("Niciun build câștigător în istoric", 12, 95, 296, 16, palette.Secondary, fontId::small,
                    align::left);
    compactFooter(p, scene.View, "Recomandări din comunitate", 0, 1);
    return;
  }
  const buildRecommendations& recs = *c.Recommendations;
  const int builds = static_cast<int>(recs.Builds.size());
  const int shown = within(scene.View.RecommendationIndex, builds);
  const recommendedBuild& build = recs.Builds[shown];

  p.overlayTextAt(cut(me->Champion) + stringPrintf(" · %lldW/%lld", ll(build.Wins), ll(build.Appearances)), 12,
                  69, 296, 16, palette.Primary, fontId::small, align::left);
  compactItems(p, scene, build.Items);
  // A mark under each recommended item the user already carries.
  const std::vector<std::int64_t> owned = itemIds(*me);
  // j is the slot in the build, counted with its empty slots, and left is computed as in
  // compactItems, so each mark lines up with its picture. Both loops have the same limit.
  for (std::size_t j = 0; j < std::min(kItemSlots, build.Items.size()); ++j) {
    const std::int64_t id = build.Items[j];
    // The id test comes first because owned keeps the player's empty slots: a 0 in the build would
    // otherwise be found there and an empty slot would be marked.
    if (id <= 0 || std::find(owned.begin(), owned.end(), id) == owned.end()) continue;
    const int left = kItemRowLeft + kItemPitch * static_cast<int>(j);
    p.fill(left, kOwnedMarkTop, left + kItemSize, kOwnedMarkTop + 1, palette.OwnedItem);
  }

  std::string footer;
  // Builds can still be present after a failed fetch. They are drawn as usual, and only the footer
  // changes: the notice takes the place of the counts and the series score.
  if (c.RecommendationsFailed) {
    footer = "Offline · recomandări păstrate";
  } else {
    footer = stringPrintf("Build %d/%d · %lld analizate", shown + 1, builds, ll(recs.Sample));
    const dashboard& d = scene.shown().Sync.Dashboard;
    // A series is added only when it belongs to the game on screen and to this user; drawNoGame,
    // with no game to compare against, shows it without that check.
    if (c.Series && seriesMatchesGame(&*c.Series, &game, d.PlayerKey, d.Owner)) {
      footer += stringPrintf(" · BO3 %lld–%lld", ll(c.Series->Score1), ll(c.Series->Score2));
    }
  }
  // The pages here are builds, so the footer's arrows stand for stepping from one recommendation
  // to the next.
  compactFooter(p, scene.View, footer, shown, builds);
}

}  // namespace

// Picks one of three pictures, the first that applies: no game, the focused player, or the game
// itself. The first two return early because they use the space of the clock and the switch.
void drawCompactGame(painter& p, const uiState& /*ui*/, const panelScene& scene) {
  const panelView& view = scene.View;
  const overlayContent& c = scene.shown().Content;
  if (!c.Game) {
    drawNoGame(p, view, c);
    return;
  }
  const liveGame& game = *c.Game;
  // The empty test keeps "no focus" from matching a player whose name is empty. Focus is held as a
  // name, not an index, so it still finds the player if the list's order changes; with equal names
  // the first one wins.
  if (!view.FocusedPlayer.empty()) {
    const auto focused = std::find_if(game.Players.begin(), game.Players.end(),
                                      [&](const livePlayer& player) { return player.name() == view.FocusedPlayer; });
    if (focused != game.Players.end()) {
      drawPlayerDetail(p, scene, *focused);
      return;
    }
    // That player left (or this is another game): the game itself.
  }
  p.overlayTextAt(gameLine(game), 12, 51, 150, 16, palette.Accent, fontId::small, align::left);
  drawSwitch(p, view);
  // Every value other than 1 falls to the build, so an unexpected GameView still draws something.
  if (view.GameView == 1) {
    drawScores(p, view, game);
  } else {
    drawBuild(p, scene, game);
  }
}

// The item row shared by the build, the player detail and the match history. A picture's place
// comes from its index, not from how many were drawn: ids 7, 0, 9 fill the first and third slots
// with the keys item/7 and item/9. Ids past kItemSlots are ignored.
void compactItems(painter& p, const panelScene& scene, std::span<const std::int64_t> ids) {
  for (std::size_t i = 0; i < std::min(kItemSlots, ids.size()); ++i) {
    if (ids[i] <= 0) continue;  // an empty slot keeps its place
    p.image(scene.Assets, stringPrintf("item/%lld", ll(ids[i])), kItemRowLeft + kItemPitch * static_cast<int>(i),
            kItemRowTop, kItemSize);
  }
}

}  // namespace qv
