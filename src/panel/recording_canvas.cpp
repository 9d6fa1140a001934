/*
 * Stores each drawing call as one drawOp at the end of ops_, so the vector's order is the drawing
 * order. Text, points and kept pixels are copied, which lets entries outlive the caller's buffers.
 * The query methods then format, filter or search that list without changing it, and describe()
 * gives the one-line form that lines() collects.
 */
#include "panel/recording_canvas.h"

#include <algorithm>

#include "base/text.h"

namespace qv {

namespace {

// Right wins when both alignment bits are set, and left is what remains when neither is.
std::string alignment(unsigned flags) {
  std::string out = (flags & dtRight) ? "right" : (flags & dtCenter) ? "centre" : "left";
  if (flags & dtWordBreak) out += " wrapped";
  return out;
}

}  // namespace

// The mask drops the top byte, which keeps the result at six digits.
std::string rgbText(std::uint32_t rgb) { return stringPrintf("#%06X", rgb & 0xFFFFFFu); }

// A rect holds edges but is printed with its size: edges 130, 30, 180, 48 read "(130, 30, 50,
// 18)".
std::string boxText(const rect& r) {
  return stringPrintf("(%d, %d, %d, %d)", r.Left, r.Top, r.width(), r.height());
}

std::string drawOp::describe() const {
  switch (Kind) {
    case kind::fill: return "fill " + boxText(Area) + " " + rgbText(Colour);
    case kind::panel:
      return "panel " + boxText(Area) + " " + rgbText(Colour) + " border " + rgbText(Border) +
             stringPrintf(" corner %d", Size);
    case kind::text:
      return "text \"" + Text + "\" " + boxText(Area) + " " + alignment(Flags) + " " + rgbText(Colour) +
             (Font == fontId::small ? " small" : " normal");
    case kind::polyline: {
      std::string out = "polyline " + rgbText(Colour) + stringPrintf(" pen %d", Size);
      for (const point& p : Points) out += stringPrintf(" (%d, %d)", p.X, p.Y);
      return out;
    }
    case kind::image: return "image " + boxText(Area);
    case kind::bitmap: return "bitmap " + boxText(Area);
    case kind::focus: return "focus " + boxText(Area);
  }
  // Reached only by a Kind outside the enumerators, as each case above returns.
  return "";
}

void recordingCanvas::fill(const rect& area, std::uint32_t rgb) {
  drawOp op;
  op.Kind = drawOp::kind::fill;
  op.Area = area;
  op.Colour = rgb;
  ops_.push_back(std::move(op));
}

void recordingCanvas::panel(const rect& area, std::uint32_t fillRgb, std::uint32_t borderRgb, int corner) {
  drawOp op;
  op.Kind = drawOp::kind::panel;
  op.Area = area;
  op.Colour = fillRgb;
  op.Border = borderRgb;
  op.Size = corner;
  ops_.push_back(std::move(op));
}

void recordingCanvas::textAt(std::string_view text, const rect& area, std::uint32_t rgb, fontId font,
                             unsigned flags) {
  drawOp op;
  op.Kind = drawOp::kind::text;
  op.Area = area;
  op.Colour = rgb;
  op.Text = std::string(text);
  op.Font = font;
  // Entries therefore carry dtNoPrefix even when the caller didn't pass it; alignment() ignores
  // the bit.
  op.Flags = flags | dtNoPrefix;  // as GDI receives it
  ops_.push_back(std::move(op));
}

void recordingCanvas::polyline(std::span<const point> points, std::uint32_t rgb, int penWidth) {
  drawOp op;
  op.Kind = drawOp::kind::polyline;
  op.Colour = rgb;
  op.Size = penWidth;
  op.Points.assign(points.begin(), points.end());
  if (!points.empty()) {
    // Bounds start from the first point, because starting from zeros would stretch them to the
    // origin. Points (10, 20) and (30, 5) give edges 10, 5, 30, 20. Pen width isn't counted, and a
    // level line has height 0.
    op.Area = {points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const point& p : points) {
      op.Area.Left = std::min(op.Area.Left, p.X);
      op.Area.Top = std::min(op.Area.Top, p.Y);
      op.Area.Right = std::max(op.Area.Right, p.X);
      op.Area.Bottom = std::max(op.Area.Bottom, p.Y);
    }
  }
  ops_.push_back(std::move(op));
}

void recordingCanvas::stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) {
  drawOp op;
  op.Kind = drawOp::kind::image;
  op.Area = {x, y, x + width, y + height};
  op.Bytes = bits64.size();
  // Bytes is recorded either way, so the size can still be checked when the pixels aren't kept.
  if (KeepPixels) op.Bits.assign(bits64.begin(), bits64.end());
  ops_.push_back(std::move(op));
}

void recordingCanvas::stretchBitmap(const rect& area, const bitmap32& bitmap) {
  drawOp op;
  op.Kind = drawOp::kind::bitmap;
  op.Area = area;
  // Only the size is noted here; KeepPixels has no effect on bitmaps.
  op.Bytes = bitmap.Bits.size();
  ops_.push_back(std::move(op));
}

void recordingCanvas::focusRect(const rect& area) {
  drawOp op;
  op.Kind = drawOp::kind::focus;
  op.Area = area;
  ops_.push_back(std::move(op));
}

std::vector<std::string> recordingCanvas::lines() const {
  std::vector<std::string> out;
  out.reserve(ops_.size());
  for (const drawOp& op : ops_) out.push_back(op.describe());
  return out;
}

std::vector<drawOp> recordingCanvas::all(drawOp::kind kind) const {
  std::vector<drawOp> out;
  // These are copies, so they stay valid after clear() or further drawing.
  std::copy_if(ops_.begin(), ops_.end(), std::back_inserter(out), [&](const drawOp& op) { return op.Kind == kind; });
  return out;
}

std::vector<std::string> recordingCanvas::texts() const {
  std::vector<std::string> out;
  for (const drawOp& op : ops_) {
    if (op.Kind == drawOp::kind::text) out.push_back(op.Text);
  }
  return out;
}

const drawOp* recordingCanvas::findText(std::string_view text) const {
  for (const drawOp& op : ops_) {
    // The pointer refers into ops_, so another recorded call or clear() can leave it dangling.
    if (op.Kind == drawOp::kind::text && op.Text == text) return &op;
  }
  return nullptr;
}

}  // namespace qv
