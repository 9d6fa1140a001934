// The panel's layout: every window size, every region the pointer can hit
// and every box the drawing puts a control in, in 96-DPI units. The drawing,
// the hit-testing and the window code all read these names, so a control is
// drawn where it is clicked; each is scaled once, where it is used
// (`scaled`, `scaledRect`).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "ui/geometry.h"
#include "ui/ui_state.h"

namespace qv {

// The box (x, y, w, h) as edges.
constexpr rect rectAt(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
// A rectangle on this screen: each edge scaled by itself.
constexpr rect scaledRect(const rect& r, int uiScale) {
  return {scaled(r.Left, uiScale), scaled(r.Top, uiScale), scaled(r.Right, uiScale), scaled(r.Bottom, uiScale)};
}
// Whether two half-open rectangles share any point.
constexpr bool intersects(const rect& a, const rect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// ---- the window -------------------------------------------------------------------------

struct panelDims {
  int Width = 0;
  int Height = 0;
  bool operator==(const panelDims&) const = default;
};

// The drawn panel (and the web page in a normal window) ...
inline constexpr int kPanelWidth = 320;
inline constexpr int kExpandedHeight = 154;
inline constexpr int kCollapsedHeight = 64;
// ... and the web page's wide strip in overlay mode.
inline constexpr int kWideWidth = 560;
inline constexpr int kWideExpandedHeight = 112;
inline constexpr int kWideCollapsedHeight = 44;

inline constexpr panelDims kExpanded{kPanelWidth, kExpandedHeight};
inline constexpr panelDims kCollapsed{kPanelWidth, kCollapsedHeight};
inline constexpr panelDims kExpandedWide{kWideWidth, kWideExpandedHeight};
inline constexpr panelDims kCollapsedWide{kWideWidth, kWideCollapsedHeight};
// The window's rounded corners.
inline constexpr int kRegionCorner = 8;

// Text runs from here to kContentRight in every view.
inline constexpr int kContentLeft = 12;
inline constexpr int kContentRight = 308;

// ---- the header -------------------------------------------------------------------------

// Above this line: the logo, the name and the four buttons; below it the
// expanded panel's tab strip or the collapsed strip's status line.
inline constexpr int kHeaderBottom = 30;
inline constexpr int kHeaderButtons = 4;
// Button i covers (198 + 30 i, 4, 24, 24); the 6 units between two buttons
// belong to neither.
inline constexpr int kHeaderButtonLeft = 198;
inline constexpr int kHeaderButtonPitch = 30;
inline constexpr int kHeaderButtonTop = 4;
inline constexpr int kHeaderButtonSize = 24;
constexpr rect headerButton(int i) {
  return rectAt(kHeaderButtonLeft + kHeaderButtonPitch * i, kHeaderButtonTop, kHeaderButtonSize, kHeaderButtonSize);
}
// The header left of the buttons drags the normal window.
inline constexpr rect kCaptionArea{0, 0, kHeaderButtonLeft, kHeaderBottom};

// ---- the tab strip ----------------------------------------------------------------------

// x edges of the five tabs: tab i spans tabEdges[i] up to tabEdges[i + 1].
inline constexpr std::array<int, 6> tabEdges{8, 53, 130, 184, 243, 313};
inline constexpr int kTabLabelTop = 30;
inline constexpr int kTabLabelHeight = 18;
inline constexpr int kTabGap = 4;          // a label and its mark end this far left of the next tab
inline constexpr int kTabMarkTop = 49;     // the selected tab's one-unit mark
inline constexpr rect kTabStrip{tabEdges.front(), kHeaderBottom, tabEdges.back(), 51};

// ---- the views ----------------------------------------------------------------------------

inline constexpr int kRowsPerPage = 5;
// Pages for this many rows (none for none).
constexpr int pageCount(int rows) { return (rows + kRowsPerPage - 1) / kRowsPerPage; }

// The leaderboards: rows of 16 units from y 54.
inline constexpr int kRankingTop = 54;
inline constexpr int kRankingPitch = 16;
// The live game's score list: rows of 13 units from y 65 to 129.
inline constexpr int kScoreTop = 65;
inline constexpr int kScorePitch = 13;
inline constexpr rect kScoreRows{0, kScoreTop, kPanelWidth, kScoreTop + kRowsPerPage * kScorePitch};

// The live game's switch line: what each label is drawn in, and the part of
// the line a click on it takes (the line's right end belongs to "Eu").
struct switchEntry {
  std::string_view Label;
  rect Text;
  rect Hit;
};
inline constexpr int kSwitchTop = 51;
inline constexpr int kSwitchHeight = 15;
inline constexpr std::array<switchEntry, 3> kSwitchEntries{{
    {"Build", rectAt(174, kSwitchTop, 49, kSwitchHeight), {174, kSwitchTop, 225, kSwitchTop + 14}},
    {"Scor", rectAt(227, kSwitchTop, 41, kSwitchHeight), {225, kSwitchTop, 274, kSwitchTop + 14}},
    {"Eu", rectAt(277, kSwitchTop, 31, kSwitchHeight), {274, kSwitchTop, kPanelWidth, kSwitchTop + 14}},
}};

// The item row: slot i's icon is a 28-unit square at (12 + 42 i, 88); the
// whole pitch of a slot counts for the pointer. Below each icon, the mark of
// an owned recommended item.
inline constexpr int kItemRowLeft = kContentLeft;
inline constexpr int kItemRowTop = 88;
inline constexpr int kItemPitch = 42;
inline constexpr int kItemSize = 28;
inline constexpr int kItemRowSlots = 7;
inline constexpr rect kItemRow{kItemRowLeft, kItemRowTop, kItemRowLeft + kItemRowSlots * kItemPitch,
                               kItemRowTop + kItemSize};
inline constexpr int kOwnedMarkTop = 117;

// The Profil view's lines: the name, how the account is linked, the two
// ratings, then the sync journal's counts with the button that opens its
// view (a click anywhere on that line opens it). While the pairing field is
// offered, its controls stand where the ratings and the journal would be.
inline constexpr rect kProfileName = rectAt(kContentLeft, 54, 296, 16);
inline constexpr rect kProfileLink = rectAt(kContentLeft, 70, 296, 16);
inline constexpr rect kProfileRatings = rectAt(kContentLeft, 86, 296, 16);
inline constexpr rect kJournalCounts = rectAt(kContentLeft, 102, 244, 16);
inline constexpr rect kJournalButtonText = rectAt(258, 102, 50, 16);
inline constexpr rect kJournalLine{0, 102, kPanelWidth, 118};

// The Profil view's pairing controls (Windows' own edit and button).
inline constexpr rect kCodeEditBox = rectAt(kContentLeft, 95, 215, 24);
inline constexpr rect kPairButtonBox = rectAt(235, 95, 73, 24);

// The web interface's note on the Profil view: a line of its own between the
// pairing controls (or the ratings) and the footer, clicked anywhere on it.
inline constexpr rect kWebNoteArea{8, kCodeEditBox.Bottom, 312, 134};
inline constexpr rect kWebNoteText{kContentLeft, kWebNoteArea.Top, kContentRight, kWebNoteArea.Bottom};
// On the collapsed strip the note is not drawn, but its status line takes the click.
inline constexpr rect kCollapsedWebNoteArea{0, 35, kPanelWidth, kCollapsedHeight};

// The sync journal's view, on Profil: five games a page in the leaderboard's
// rows, each with the date, the champion, the outcome and, for a game that
// can be tried again, "Reîncearcă" at its right end, which takes the click
// on that part of the row. Columns as (x, width).
inline constexpr int kJournalTop = kRankingTop;
inline constexpr int kJournalPitch = kRankingPitch;
inline constexpr rect kJournalRows{0, kJournalTop, kPanelWidth, kJournalTop + kRowsPerPage * kJournalPitch};
struct column {
  int X = 0;
  int Width = 0;
};
// The outcome's widest word fills its column, and "Reîncearcă" ends at the
// right margin: the champion's column gives up a few units so that the two
// stay apart by more than a word's space ("în așteptare   Reîncearcă").
inline constexpr column kJournalWhen{kContentLeft, 100};
inline constexpr column kJournalChampion{116, 50};
inline constexpr column kJournalOutcome{170, 68};
inline constexpr column kJournalRetry{245, 63};
inline constexpr int kJournalRetryLeft = 244;  // the row's part that takes "Reîncearcă"

// The lobby helper on Campionat, over the drawn teams: the lobby's line at
// the left of the first line (all of it without a button), the one button
// the lobby offers at its right, which takes the click on that part of the
// line. The footer's text says what a press could not do, the lobby's
// password and name, or the series.
inline constexpr rect kLobbyInfoText = rectAt(kContentLeft, 52, 132, 16);
inline constexpr rect kLobbyInfoWide = rectAt(kContentLeft, 52, 296, 16);
inline constexpr rect kLobbyButtonText = rectAt(148, 52, 160, 16);
inline constexpr rect kLobbyButton{144, kTabStrip.Bottom, kPanelWidth, 69};

// ---- the footer ---------------------------------------------------------------------------

// From the separator down to the panel's bottom edge.
inline constexpr int kFooterTop = 134;
inline constexpr rect kSeparator{kContentLeft, kFooterTop, kContentRight, kFooterTop + 1};
inline constexpr rect kFooterBand{0, kFooterTop, kPanelWidth, kExpandedHeight};
// The footer's text (an item under the pointer, the page, the status) and a
// footer action's label.
inline constexpr rect kFooterText = rectAt(kContentLeft, 136, 232, 16);
// The paging arrows: the click regions, and the labels at their left.
inline constexpr rect kPreviousArrow{250, kFooterTop, 284, kExpandedHeight};
inline constexpr rect kNextArrow{284, kFooterTop, kPanelWidth, kExpandedHeight};
inline constexpr int kArrowWidth = 25;
inline constexpr int kFooterActionHeight = 20;
// "Campionat": its own text left of "Random".
inline constexpr rect kChampionshipFooterText = rectAt(kContentLeft, 136, 207, 16);
inline constexpr rect kRandomAction{229, kFooterTop, kPanelWidth, kExpandedHeight};
inline constexpr rect kRandomText{kRandomAction.Left, kFooterTop, kContentRight, kFooterTop + kFooterActionHeight};
// "Profil": "Schimbă contul" (or the status) left of 250, "Sync" right of it.
inline constexpr rect kChangeAccountAction{0, kFooterTop, 250, kExpandedHeight};
inline constexpr rect kSyncAction{250, kFooterTop, kPanelWidth, kExpandedHeight};
inline constexpr rect kSyncText = rectAt(263, 136, 45, 16);
// A player's matches: "‹ Clasament" left of 240.
inline constexpr rect kBackToRankingAction{0, kFooterTop, 240, kExpandedHeight};

// The header's hint, over the expanded footer or the collapsed status line.
inline constexpr rect kHintBand{8, 135, 312, 162};
inline constexpr rect kHintText = rectAt(kContentLeft, 137, 296, 23);
inline constexpr rect kCollapsedHintBand{8, 32, 312, kCollapsedHeight};
inline constexpr rect kCollapsedHintText = rectAt(kContentLeft, 34, 296, 28);

// ---- per view -----------------------------------------------------------------------------

// What a region of a view's table is, for the pointer code.
enum class control {
  none,
  caption, overlayMode, refresh, collapse, hide, tabs,
  build, score, self, scoreRows, items, backToGame,
  backToChampionship, random, lobbyButton,
  rows,
  codeField, pairButton, journal, changeAccount, sync,
  backToRanking,
  retry,
  previous, next,
};

// A region the pointer acts on, by name.
struct namedRect {
  std::string_view Name;
  rect Area;
  control Id = control::none;
};

// Every region a click acts on in the view for this tab (expanded) or on the
// collapsed strip. The drawing puts each control inside its region, and the
// pointer code finds controls by them (controlAt).
std::span<const namedRect> viewControls(overlayTab tab, bool collapsed);
// The control of the first region of controls that holds p (the view's
// own before a wider one listed after it), or control::none.
control controlAt(std::span<const namedRect> controls, point p);
// Every region a click acts on in the sync journal's view (expanded).
std::span<const namedRect> journalControls();
// Where the web interface's note takes clicks in the view the state shows;
// none where it does not show. The note is Profil's: the collapsed strip's
// status line on that tab, its own line on the expanded Profil, and nothing
// while the sync journal's view covers Profil (its fifth row is there).
std::optional<rect> webNoteArea(const uiState& ui);

}  // namespace qv
