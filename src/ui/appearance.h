// appearance.json: whether the window runs as the overlay and how opaque the
// overlay is, remembered across restarts.
#pragma once

#include <string>
#include <tuple>

#include "base/error.h"
#include "base/json.h"

namespace qv {

inline constexpr int kDefaultOpacity = 90;
inline constexpr int kMinOpacity = 50;
inline constexpr int kMaxOpacity = 100;

QV_FIXED_ERROR(errOpacityRange, "opacity must be a whole percentage from 50 to 100");

struct appearance {
  int Opacity = kDefaultOpacity;
  bool Overlay = false;

  bool operator==(const appearance&) const = default;

  static constexpr auto jsonFields() {
    return std::tuple{jsonField("opacity", &appearance::Opacity), jsonField("overlay", &appearance::Overlay)};
  }
};

// Layered-window alpha (0-255) for an opacity percentage, and back. Every
// percentage from 50 to 100 survives the round trip.
constexpr int alphaFromPercent(int percent) { return (percent * 255 + 50) / 100; }
constexpr int percentFromAlpha(int alpha) { return (alpha * 100 + 127) / 255; }

constexpr bool validOpacity(int percent) { return percent >= kMinOpacity && percent <= kMaxOpacity; }

// Never fails: a missing, unreadable, damaged or out-of-range file gives the
// defaults (90 %, normal mode) together.
appearance loadAppearance(const std::string& path);

// Writes the file whole through "<path>.tmp"; the folder is created when
// missing. An opacity outside 50..100 writes nothing (errOpacityRange).
[[nodiscard]] result<void> saveAppearance(const std::string& path, int opacity, bool overlay);

}  // namespace qv
