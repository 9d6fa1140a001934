// The panel's look: the colour palette in one table and the two fonts.
// Colours are 0xRRGGBB here and turned into GDI's byte order only at the
// drawing call.
#pragma once

#include <cstdint>

#include "ui/ui_state.h"

namespace qv {

struct themePalette {
  std::uint32_t Strip = 0x13151E;          // collapsed strip, web-live surface, hint, around the pairing button, edit
  std::uint32_t Panel = 0x11141B;          // expanded panel
  std::uint32_t Primary = 0xE6E8EF;        // names, values, titles, selected tab text, enabled arrow, button text
  std::uint32_t Secondary = 0x969DAF;      // labels, footers, unselected tabs, disabled arrow, hints
  std::uint32_t Accent = 0xD3B77D;         // selected-tab mark, scores, the user's own name, actions, first rank
  std::uint32_t SecondRank = 0xBAC4D5;
  std::uint32_t ThirdRank = 0xC29173;
  std::uint32_t Separator = 0x252A34;      // the line above the footer
  std::uint32_t OwnedItem = 0x8AA696;      // mark under a recommended item the player owns
  std::uint32_t ButtonFace = 0x282D3B;     // pairing button face and border
  std::uint32_t ButtonPressed = 0x55412B;
  std::uint32_t ButtonDisabledText = 0x777080;
  std::uint32_t EditText = 0xF3F0F7;
  std::uint32_t HeaderIcon = 0xA5AFBD;
  std::uint32_t HeaderHover = 0x242936;
  std::uint32_t HeaderPressed = 0x323949;
  std::uint32_t RefreshFailed = 0xC99B9B;
  std::uint32_t ImagePlaceholder = 0x242733;
  std::uint32_t JournalSent = 0x8DB6A1;    // the sync journal's outcomes: sent green,
  std::uint32_t JournalWaiting = 0xD9A85A; // waiting amber,
  std::uint32_t JournalIgnored = 0x7F8A94; // ignored grey
  std::uint32_t LobbyPresent = 0x8DB6A1;   // the lobby's marks: in the lobby green,
  std::uint32_t LobbyWrongSide = 0xD9A85A; // on the wrong side amber,
  std::uint32_t LobbyDeclined = 0xC99B9B;  // declined, and a failed press, red
  std::uint32_t RowMark = 0x1C212C;        // the journal's row under the pointer or picked
  std::uint32_t LogoBackdrop = 0x111118;   // what the logo's transparent parts are blended with
  std::uint32_t Caption = Strip;           // the normal window's title bar, where Windows draws one
  std::uint32_t ImageBackdrop = Strip;     // what the images' transparent parts are blended with
  std::uint32_t PageBackground = 0x0D1318; // the web view before the page paints (the page's own --bg)
};
inline constexpr themePalette palette{};

// A palette colour's channels.
constexpr std::uint8_t red(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb >> 16); }
constexpr std::uint8_t green(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb >> 8); }
constexpr std::uint8_t blue(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb); }

// The fonts: face "Segoe UI", heights in 96-DPI units.
struct fontSpec {
  int Height = 0;
  int Weight = 0;
};
inline constexpr fontSpec kFontNormal{13, 400};
inline constexpr fontSpec kFontSmall{11, 400};
inline constexpr const char* kFontFace = "Segoe UI";

// CreateFontW's height for a font of this many units: negative, so Windows
// matches the character height rather than the cell height.
constexpr int fontHeight(int units, int uiScale) { return -scaled(units, uiScale); }

}  // namespace qv
