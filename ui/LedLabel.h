#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace kelvo {

// A control without a window of its own that shows its caption as the characters of a segmented
// LED display: each character cell has fourteen bars, a decimal point and a comma (and two dots
// for the colon). Lit segments are drawn in OnColor, unlit ones in OffColor, on BgColor, so the
// whole matrix of cells is always visible, like the glass of a real display.
//
// The caption is laid out in Columns x Rows cells (each 1 to 256) of 17·s x 30·s pixels (s = Size -
// 1). A point or a comma joins the cell of the character before it, so a 20-character row with one
// of them fits in 19 columns. Characters without a glyph (blanks, the Swedish letters, most
// punctuation, codes 128 to 255) are blank cells; lower-case letters look like upper-case ones; a
// line feed draws nothing; a carriage return blanks the rest of the row and starts the next; text
// past the last row is not drawn.
//
// The widget is drawn on its host's surface, which it covers whole (opaque). It tells its host
// through OnInvalidate when it must be painted again (after a change of caption or colour, and
// after a resize, which keeps its place). Used on the window's thread only.
class LedLabel {
 public:
  using SegmentSize = uint8_t;  // 2 to 10

  // One filled polygon of the drawing, in the widget's coordinates.
  struct Polygon {
    std::array<Canvas::Point, 6> points;
    Color color;
    bool operator==(const Polygon&) const = default;
  };

  static constexpr int32_t kCellWidth = 17;   // at s = 1
  static constexpr int32_t kCellHeight = 30;  // at s = 1
  static constexpr uint16_t kColonMask = 0xFFFF;
  // At most this many columns and rows: more would overflow the pixel size, and every paint would
  // draw each of their cells.
  static constexpr int32_t kMaxCells = 256;
  static constexpr Color kLime = 0x00FF00;
  static constexpr Color kBlack = 0x000000;
  // The dark olive of a segment that is not lit.
  static constexpr Color kUnlitOlive = 0x0E3432;

  // The segment mask of a character's glyph (bit 15 is segment 1, bit 0 segment 16; kColonMask
  // is the colon), 0 for a character without one.
  static uint16_t GlyphMask(char c);
  // The six points of segment 1 to 18 in cell coordinates at s = 1.
  static std::span<const Canvas::Point, 6> SegmentShape(int segment);
  // Whether the character has a glyph of its own (even a blank-looking one would count): "*" to
  // ":", "<", ">", the letters and the backslash.
  static bool HasGlyph(char c);

  LedLabel(int32_t left, int32_t top);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);  // code page 1252
  int32_t Columns() const { return columns_; }
  void SetColumns(int32_t columns);
  int32_t Rows() const { return rows_; }
  void SetRows(int32_t rows);
  SegmentSize Size() const { return size_; }
  void SetSize(int32_t size);
  Color OnColor() const { return onColor_; }
  void SetOnColor(Color color);
  Color OffColor() const { return offColor_; }
  void SetOffColor(Color color);
  Color BgColor() const { return bgColor_; }
  void SetBgColor(Color color);

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // The drawing of the caption, in painting order (later polygons cover earlier ones), on a
  // background of BgColor. Replaces what polygons held; reusing the vector avoids allocation. Only
  // what can be seen is laid out: at most two glyphs a cell, however long the caption.
  void Layout(std::vector<Polygon>& polygons) const;
  // The whole widget: the canvas is made the widget's size, filled and drawn on.
  void Paint(Canvas& canvas) const;

  std::function<void()> OnInvalidate;

 private:
  void Resize();
  void Invalidate();

  std::string caption_ = "LED-LABEL";
  int32_t columns_ = 10;
  int32_t rows_ = 1;
  SegmentSize size_ = 2;
  Color onColor_ = kLime;
  Color offColor_ = kUnlitOlive;
  Color bgColor_ = kBlack;
  int32_t left_;
  int32_t top_;
  int32_t width_ = 170;
  int32_t height_ = 30;
};

}  // namespace kelvo
