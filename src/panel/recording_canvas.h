// A canvas that draws nothing and keeps a display list instead: one entry per
// call, each readable as a line such as
//   text "Last 10" (130, 30, 50, 18) centre #D3B77D small
// Tests check the picture through it; the paint benchmark measures the
// layout code alone with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/canvas.h"

namespace qv {

struct drawOp {
  enum class kind { fill, panel, text, polyline, image, bitmap, focus };
  kind Kind = kind::fill;
  rect Area;                  // device pixels (the points' bounds for a polyline)
  std::uint32_t Colour = 0;   // fill, face, text or pen colour
  std::uint32_t Border = 0;   // panel
  int Size = 0;               // corner (panel) or pen width (polyline)
  std::string Text;
  fontId Font = fontId::normal;
  unsigned Flags = 0;
  std::vector<point> Points;
  std::size_t Bytes = 0;      // image and bitmap
  std::vector<std::uint8_t> Bits;  // an image's pixels, when the canvas keeps them

  // The entry as one line: kind, (x, y, width, height), then what it needs.
  std::string describe() const;
};

class recordingCanvas final : public canvas {
 public:
  // Whether images keep a copy of their pixels (the benchmark turns it off).
  bool KeepPixels = true;

  void fill(const rect& area, std::uint32_t rgb) override;
  void panel(const rect& area, std::uint32_t fillRgb, std::uint32_t borderRgb, int corner) override;
  void textAt(std::string_view text, const rect& area, std::uint32_t rgb, fontId font, unsigned flags) override;
  void polyline(std::span<const point> points, std::uint32_t rgb, int penWidth) override;
  void stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) override;
  void stretchBitmap(const rect& area, const bitmap32& bitmap) override;
  void focusRect(const rect& area) override;

  const std::vector<drawOp>& ops() const { return ops_; }
  void clear() { ops_.clear(); }
  // Every entry described, in drawing order.
  std::vector<std::string> lines() const;
  // The entries of one kind, in drawing order.
  std::vector<drawOp> all(drawOp::kind kind) const;
  // The texts drawn, in drawing order.
  std::vector<std::string> texts() const;
  // The first text entry with exactly this text, or nullptr.
  const drawOp* findText(std::string_view text) const;

 private:
  std::vector<drawOp> ops_;
};

// "#D3B77D".
std::string rgbText(std::uint32_t rgb);
// "(x, y, width, height)".
std::string boxText(const rect& r);

}  // namespace qv
