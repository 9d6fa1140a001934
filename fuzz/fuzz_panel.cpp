// Any overlay content and UI state painted through the drawn panel: the
// frame, the collapsed strip, the header and every view, onto the recording
// canvas. The content is decoded with the program's own decoders from the
// site's replies and the live game's data, so it is what a peer can make the
// panel show. Never a crash and no undefined behaviour; besides:
//   - no drawn text is longer than a cut message and a few figures;
//   - with valid UTF-8 in, every drawn text is valid UTF-8 (cuts fall on
//     character boundaries);
//   - painting changes nothing: the same state draws the same picture;
//   - the panel's positions held within what is shown are in range, hold
//     there, and draw the same picture as the positions before.
//
// Input: kStateBytes bytes of UI state, then up to six parts separated by
// NUL bytes (never inside JSON text): the leaderboard reply, the
// championships reply, a player's matches, the build recommendations, the
// live game, and free texts one a line (Random's answer, the player key, the
// owner, the Discord name, the status line, the player opened from a row,
// the hovered item's name).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "overlay/assets.h"
#include "overlay/overlay_data.h"
#include "overlay/png_image.h"
#include "panel/frame.h"
#include "panel/painter.h"
#include "panel/panel_view.h"
#include "panel/recording_canvas.h"
#include "ui/text_caps.h"

namespace {

// The UI state's bytes: 0 the tab (any of 8), 1 to 4 the page, match,
// game view and build (signed), 5 and 6 flags of the window and the content,
// 7 the header button hovered and pressed, 8 the data's and the refresh's
// age, 9 the scale, the image cache, a finished refresh and the note, 10 a
// focused live player and the web page's cover.
constexpr std::size_t kStateBytes = 11;
// The longest drawn text: a cut message, or a cut name inside a line of
// figures (a rating of 1e308 prints 312 characters).
constexpr std::size_t kLongestText = qv::kMessageCap + 128;

std::vector<std::string_view> split(std::string_view bytes, char separator, std::size_t most) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < most) {
    const std::size_t at = bytes.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(bytes.substr(0, at));
    bytes.remove_prefix(at + 1);
  }
  parts.push_back(bytes);
  parts.resize(most);
  return parts;
}

bool bit(std::uint8_t flags, int n) { return (flags >> n) & 1; }

const char* chooseNote(unsigned n) {
  switch (n % 5) {
    case 0: return "";
    case 1: return qv::kNoGameNote;
    case 2: return qv::kLiveCertificateNote;
    case 3: return qv::kLiveCertificateDatesNote;
    default: return qv::kUnavailableNote;
  }
}

struct picture {
  std::vector<std::string> Lines;
  std::vector<std::string> Texts;
};

picture paint(const qv::uiState& ui, const qv::panelScene& scene) {
  qv::recordingCanvas dc;
  dc.KeepPixels = false;
  qv::painter p(dc, ui.uiScale);
  qv::drawOverlay(p, ui, scene);
  return {dc.lines(), dc.texts()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, kStateBytes> state{};
  for (std::size_t i = 0; i < kStateBytes && i < size; ++i) state[i] = data[i];
  const std::size_t skip = size < kStateBytes ? size : kStateBytes;
  const std::string_view rest(reinterpret_cast<const char*>(data) + skip, size - skip);
  const auto parts = split(rest, '\0', 6);
  const auto texts = split(parts[5], '\n', 7);

  const qv::wallTime now = qv::wallTime{} + std::chrono::hours(480000);
  qv::panelScene scene;
  scene.Now = now;
  qv::overlayContent& c = scene.edit().Content;

  const std::uint8_t flags = state[5], more = state[6];
  if (!bit(more, 7)) c.Key = "k";  // else the loading placeholder
  c.Failed = bit(more, 1);
  c.SeriesFailed = bit(more, 2);
  c.RecommendationsFailed = bit(more, 3);
  // The data's age picks the freshness text: seconds to hours.
  if (bit(more, 4)) c.At = now - std::chrono::seconds(state[8] * state[8] * 3);
  c.Note = chooseNote(state[9] >> 4);

  if (qv::playersReply r; qv::decodeJson(parts[0], r)) c.Players = std::move(r.Players);
  if (qv::championshipsReply r; qv::decodeJson(parts[1], r) && !r.Championships.empty()) {
    c.Series = std::move(r.Championships.front());
  }
  if (qv::historyReply r; qv::decodeJson(parts[2], r)) c.Builds = std::move(r.Matches);
  if (qv::buildRecommendations r; qv::decodeJson(parts[3], r)) c.Recommendations = std::move(r);
  if (qv::liveGame g; qv::decodeJson(parts[4], g) && !g.Players.empty()) c.Game = std::move(g);

  scene.edit().RandomMessage = texts[0];
  scene.edit().Sync.Dashboard.PlayerKey = texts[1];
  scene.edit().Sync.Dashboard.Owner = texts[2];
  scene.edit().Sync.Dashboard.Discord = texts[3];
  scene.edit().Sync.StatusText = texts[4];
  scene.edit().Sync.Dashboard.Connected = bit(more, 0);
  scene.edit().RandomBusy = bit(flags, 6);
  scene.PassThrough = bit(flags, 7);
  scene.Header.Hover = static_cast<int>(state[7] % 6) - 1;
  scene.Header.Pressed = static_cast<int>((state[7] >> 4) % 6) - 1;
  scene.edit().Refresh.Pending = bit(more, 5);
  scene.edit().Refresh.Failed = bit(more, 6);
  scene.edit().Refresh.Started = now - std::chrono::milliseconds(state[8] * 40);
  if (bit(state[9], 3)) scene.edit().Refresh.Finished = now - std::chrono::milliseconds(state[8] * 20);

  // A champion and an item in the cache; everything else is a placeholder.
  qv::overlayAssets assets;
  assets.storeImage("champion/Ahri", std::vector<std::uint8_t>(qv::kOverlayImageBytes, 7));
  assets.storeImage("item/3020", std::vector<std::uint8_t>(qv::kOverlayImageBytes, 9));
  if (bit(state[9], 2)) scene.Assets = &assets;

  qv::uiState ui;
  ui.currentTab = static_cast<qv::overlayTab>(state[0] % 8);
  scene.View.PageIndex = static_cast<std::int8_t>(state[1]);
  scene.View.HistoryIndex = static_cast<std::int8_t>(state[2]);
  scene.View.GameView = static_cast<std::int8_t>(state[3]);
  scene.View.RecommendationIndex = static_cast<std::int8_t>(state[4]);
  ui.collapsed = bit(flags, 0);
  ui.overlayMode = bit(flags, 1);
  ui.overlayLocked = bit(flags, 2);
  ui.surfaceVisible = bit(flags, 3);
  ui.showPair = bit(flags, 4);
  ui.webActive = bit(flags, 5) && bit(state[10], 7);  // seldom: it paints one fill
  static constexpr int kScales[] = {96, 120, 144, 192};
  ui.uiScale = kScales[state[9] & 3];
  ui.buildPlayer = texts[5];
  scene.View.HoveredItem = texts[6];
  // A focus on one of the game's players by their display name, or on
  // someone who is not in it.
  if (c.Game && bit(state[10], 0)) {
    const std::size_t at = ((state[10] >> 1) & 0x3F) % (c.Game->Players.size() + 1);
    scene.View.FocusedPlayer = at < c.Game->Players.size() ? c.Game->Players[at].name() : "gone";
  }

  const picture first = paint(ui, scene);
  qv::panelView held = scene.View;
  qv::clampView(held, ui, scene.shown());
  // A page held within the rows is a real page.
  if (held.PageIndex != scene.View.PageIndex && held.PageIndex < 0) std::abort();
  if (!qv::noData(c)) {
    if (ui.currentTab == qv::overlayTab::player && !c.Builds.empty() &&
        (held.HistoryIndex < 0 || held.HistoryIndex >= static_cast<int>(c.Builds.size()))) {
      std::abort();
    }
  }
  if (c.Recommendations && !c.Recommendations->Builds.empty() && held.RecommendationIndex != scene.View.RecommendationIndex &&
      (held.RecommendationIndex < 0 ||
       held.RecommendationIndex >= static_cast<int>(c.Recommendations->Builds.size()))) {
    std::abort();
  }
  // Held positions hold.
  qv::panelView again = held;
  qv::clampView(again, ui, scene.shown());
  if (!(again == held)) std::abort();

  bool validIn = true;
  for (std::string_view t : texts) validIn = validIn && qv::isValidUtf8(t);
  for (const std::string& text : first.Texts) {
    if (text.size() > kLongestText) std::abort();
    if (validIn && !qv::isValidUtf8(text)) std::abort();
  }

  // Painting again draws the same picture, and so do the held positions.
  if (paint(ui, scene).Lines != first.Lines) std::abort();
  qv::panelScene heldScene = scene;
  heldScene.View = held;
  if (paint(ui, heldScene).Lines != first.Lines) std::abort();
  return 0;
}
