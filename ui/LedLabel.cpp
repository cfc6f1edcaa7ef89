#include "ui/LedLabel.h"

#include <algorithm>

namespace kelvo {

namespace {

// The 18 segments, six points each, in cell coordinates at s = 1: the 14 bars, the decimal
// point, the comma and the two colon dots.
constexpr int kSegments = 18;
constexpr int kDecimalPoint = 15;
constexpr int kComma = 16;
constexpr int kUpperColonDot = 17;
constexpr int kLowerColonDot = 18;
constexpr Canvas::Point kSegmentPoints[kSegments][6] = {
    {{2, 2}, {3, 1}, {11, 1}, {12, 2}, {11, 3}, {3, 3}},           // 1 top bar
    {{2, 3}, {3, 4}, {3, 12}, {2, 13}, {1, 12}, {1, 4}},           // 2 upper left bar
    {{3, 3}, {6, 9}, {6, 13}, {3, 7}, {3, 3}, {3, 3}},             // 3 upper left diagonal
    {{7, 3}, {8, 4}, {8, 12}, {7, 13}, {6, 12}, {6, 4}},           // 4 upper middle bar
    {{11, 3}, {11, 7}, {8, 13}, {8, 9}, {11, 3}, {11, 3}},         // 5 upper right diagonal
    {{12, 3}, {13, 4}, {13, 12}, {12, 13}, {11, 12}, {11, 4}},     // 6 upper right bar
    {{2, 14}, {3, 13}, {6, 13}, {7, 14}, {6, 15}, {3, 15}},        // 7 middle bar, left half
    {{7, 14}, {8, 13}, {11, 13}, {12, 14}, {11, 15}, {8, 15}},     // 8 middle bar, right half
    {{2, 15}, {3, 16}, {3, 24}, {2, 25}, {1, 24}, {1, 16}},        // 9 lower left bar
    {{6, 15}, {6, 19}, {3, 25}, {3, 21}, {6, 15}, {6, 15}},        // 10 lower left diagonal
    {{7, 15}, {8, 16}, {8, 24}, {7, 25}, {6, 24}, {6, 16}},        // 11 lower middle bar
    {{8, 15}, {11, 21}, {11, 25}, {8, 19}, {8, 15}, {8, 15}},      // 12 lower right diagonal
    {{12, 15}, {13, 16}, {13, 24}, {12, 25}, {11, 24}, {11, 16}},  // 13 lower right bar
    {{2, 26}, {3, 25}, {11, 25}, {12, 26}, {11, 27}, {3, 27}},     // 14 bottom bar
    {{14, 25}, {16, 25}, {16, 27}, {14, 27}, {14, 25}, {14, 25}},  // 15 decimal point
    {{14, 25}, {16, 25}, {16, 27}, {13, 30}, {14, 27}, {14, 25}},  // 16 comma
    {{5, 7}, {9, 7}, {9, 10}, {5, 10}, {5, 7}, {5, 7}},            // 17 upper colon dot
    {{5, 20}, {9, 20}, {9, 23}, {5, 23}, {5, 20}, {5, 20}},        // 18 lower colon dot
};

// Masks of "*" (42) to ":" (58).
constexpr uint16_t kSymbolMasks[] = {
    0x3B70, 0x1320, 0x0001, 0x0300, 0x0002, 0x0840,  // * + , - . /
    0xCCCC, 0x1020, 0x8784, 0x870C, 0x4708, 0xC30C,  // 0 1 2 3 4 5
    0xC38C, 0x8408, 0xC78C, 0xC70C, 0xFFFF,          // 6 7 8 9 :
};
// Masks of "A" to "Z".
constexpr uint16_t kLetterMasks[] = {
    0xC788, 0x952C, 0xC084, 0x942C, 0xC384, 0xC380, 0xC18C, 0x4788, 0x9024,  // A-I
    0x048C, 0x4A90, 0x4084, 0x6C88, 0x6498, 0xC48C, 0xC780, 0xC49E, 0xC790,  // J-R
    0xC214, 0x9020, 0x448C, 0x48C0, 0x44D8, 0x2850, 0x2820, 0x8844,          // S-Z
};

bool IsPointOrComma(char c) { return c == '.' || c == ','; }

// Draws glyphs into a polygon list at a moving pen.
class Painter {
 public:
  Painter(const LedLabel& label, std::vector<LedLabel::Polygon>& polygons)
      : label_(label), polygons_(polygons), s_(label.Size() - 1) {}

  void Glyph(uint16_t mask, int32_t penX, int32_t penY) {
    // A cell that starts past the right edge cannot be seen, and a caption of many points can put
    // the pen far out there: nothing is laid out for it, so the drawing never grows beyond what
    // the widget's cells can show, whatever the caption's length.
    if (penX >= label_.Width()) return;
    if (mask == LedLabel::kColonMask) {
      Segment(kUpperColonDot, label_.OnColor(), penX, penY);
      Segment(kLowerColonDot, label_.OnColor(), penX, penY);
      return;
    }
    for (int segment = 1; segment <= kComma; ++segment) {
      const bool lit = (mask & (0x8000u >> (segment - 1))) != 0;
      // An unlit point or comma is not drawn at all: the glass has none where there is none.
      if (!lit && segment >= kDecimalPoint) continue;
      Segment(segment, lit ? label_.OnColor() : label_.OffColor(), penX, penY);
    }
  }

 private:
  void Segment(int segment, Color color, int32_t penX, int32_t penY) {
    if (color == label_.BgColor()) return;
    LedLabel::Polygon& polygon = polygons_.emplace_back();
    polygon.color = color;
    for (int i = 0; i < 6; ++i) {
      const Canvas::Point& point = kSegmentPoints[segment - 1][i];
      polygon.points[i] = {point.x * s_ + penX, point.y * s_ + penY};
    }
  }

  const LedLabel& label_;
  std::vector<LedLabel::Polygon>& polygons_;
  const int32_t s_;
};

}  // namespace

std::span<const Canvas::Point, 6> LedLabel::SegmentShape(int segment) {
  return kSegmentPoints[std::clamp(segment, 1, kSegments) - 1];
}

uint16_t LedLabel::GlyphMask(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code >= '*' && code <= ':') return kSymbolMasks[code - '*'];
  if (code >= 'A' && code <= 'Z') return kLetterMasks[code - 'A'];
  if (code >= 'a' && code <= 'z') return kLetterMasks[code - 'a'];
  if (code == '<') return 0x0810;
  if (code == '>') return 0x2040;
  if (code == '\\') return 0x2010;
  return 0;
}

// Every glyph lights at least one segment, so the characters with a glyph are those with a mask.
bool LedLabel::HasGlyph(char c) { return GlyphMask(c) != 0; }

LedLabel::LedLabel(int32_t left, int32_t top) : left_(left), top_(top) {}

void LedLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Invalidate();
}

void LedLabel::SetColumns(int32_t columns) {
  if (columns == columns_) return;
  columns_ = std::clamp(columns, 1, kMaxCells);
  Resize();
}

void LedLabel::SetRows(int32_t rows) {
  if (rows == rows_) return;
  rows_ = std::clamp(rows, 1, kMaxCells);
  Resize();
}

void LedLabel::SetSize(int32_t size) {
  if (size == size_) return;
  size_ = static_cast<SegmentSize>(std::clamp(size, 2, 10));
  Resize();
}

void LedLabel::SetOnColor(Color color) {
  if (color == onColor_) return;
  onColor_ = color;
  Invalidate();
}

void LedLabel::SetOffColor(Color color) {
  if (color == offColor_) return;
  offColor_ = color;
  Invalidate();
}

void LedLabel::SetBgColor(Color color) {
  if (color == bgColor_) return;
  bgColor_ = color;
  Invalidate();
}

void LedLabel::Resize() {
  const int32_t s = size_ - 1;
  width_ = columns_ * kCellWidth * s;
  height_ = rows_ * kCellHeight * s;
  Invalidate();
}

void LedLabel::Invalidate() {
  if (OnInvalidate) OnInvalidate();
}

void LedLabel::Layout(std::vector<Polygon>& polygons) const {
  polygons.clear();
  Painter painter(*this, polygons);
  const int32_t s = size_ - 1;
  const int32_t cellWidth = kCellWidth * s;
  const int32_t cellHeight = kCellHeight * s;

  // A leading point or comma has no character to join: it gets a blank cell of its own.
  const bool leadingBlank = !caption_.empty() && IsPointOrComma(caption_.front());
  const size_t length = caption_.size() + (leadingBlank ? 1 : 0);
  auto at = [&](size_t i) { return leadingBlank ? (i == 0 ? ' ' : caption_[i - 1]) : caption_[i]; };

  int32_t penX = size_;
  int32_t penY = 0;
  int32_t row = 1;
  int32_t count = 0;
  char previous = '\0';
  auto blanks = [&](int32_t cells) {
    for (int32_t i = 0; i < cells; ++i) {
      painter.Glyph(0, penX, penY);
      penX += cellWidth;
    }
  };
  // False once the rows are used up: drawing then ends at once.
  auto newRow = [&] {
    if (++row > rows_) return false;
    penY += cellHeight;
    penX = size_;
    count = 0;
    return true;
  };

  for (size_t i = 0; i < length; ++i) {
    const char c = at(i);
    if (c == '\n') {
      // Nothing is drawn.
    } else if (c == '\r') {
      blanks(columns_ - count);
      if (!newRow()) return;
    } else if (HasGlyph(c)) {
      if (count == columns_ && !newRow()) return;
      if (IsPointOrComma(c) && IsPointOrComma(previous)) {
        painter.Glyph(GlyphMask(c), penX, penY);
        penX += cellWidth;
      } else if (IsPointOrComma(c)) {
        // Joins the cell of the character before, drawn again with the point or comma.
        penX -= cellWidth;
        painter.Glyph(GlyphMask(c) | GlyphMask(previous), penX, penY);
        penX += cellWidth;
      } else {
        painter.Glyph(GlyphMask(c), penX, penY);
        penX += cellWidth;
        ++count;
      }
    } else {
      if (count == columns_ && !newRow()) return;
      painter.Glyph(0, penX, penY);
      penX += cellWidth;
      ++count;
    }
    previous = c;
  }
  blanks(columns_ - count);
  if (static_cast<int64_t>(length) < static_cast<int64_t>(columns_) * rows_) {
    for (int32_t r = row + 1; r <= rows_; ++r) {
      penY += cellHeight;
      penX = size_;
      blanks(columns_);
    }
  }
}

void LedLabel::Paint(Canvas& canvas) const {
  std::vector<Polygon> polygons;
  polygons.reserve(static_cast<size_t>(columns_) * rows_ * kComma);
  Layout(polygons);
  canvas.Resize(width_, height_);
  canvas.Fill(bgColor_);
  for (const Polygon& polygon : polygons) canvas.FillPolygon(polygon.points, polygon.color);
}

}  // namespace kelvo
