#include "ui/LedLabel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RecordingCanvas.h"

namespace kelvo {
namespace {

constexpr Color kOn = 0x00FF00;
constexpr Color kOff = 0x0E3432;
constexpr Color kBg = 0x000000;

// What a cell shows once everything is painted: the segments lit and the segments dim, each as
// its numbers in order ("1 2 6").
struct Shown {
  std::string lit;
  std::string dim;
  bool operator==(const Shown&) const = default;
};
using Cells = std::map<int, Shown>;  // by cell: row * 100 + column (past the end too)

void PrintTo(const Shown& shown, std::ostream* out) {
  *out << "{lit [" << shown.lit << "] dim [" << shown.dim << "]}";
}

// Which segment of which cell a polygon is, found from its points (several segments have the same
// shape, in other places of the cell: only one of them puts the cell on the grid); later polygons
// cover earlier ones, so the last colour of each segment is what shows.
Cells Decode(const LedLabel& label, const RecordingCanvas& canvas) {
  const int32_t s = label.Size() - 1;
  const int32_t cellWidth = LedLabel::kCellWidth * s;
  const int32_t cellHeight = LedLabel::kCellHeight * s;
  std::map<int, std::map<int, Color>> colours;
  for (const auto& polygon : canvas.polygons) {
    bool found = false;
    for (int segment = 1; segment <= 18 && !found; ++segment) {
      const auto shape = LedLabel::SegmentShape(segment);
      const int32_t dx = polygon.points[0].x - shape[0].x * s;
      const int32_t dy = polygon.points[0].y - shape[0].y * s;
      const int32_t offset = dx - label.Size();
      bool same = polygon.points.size() == 6 &&
                  ((offset % cellWidth) + cellWidth) % cellWidth == 0 && dy % cellHeight == 0;
      for (size_t i = 0; same && i < 6; ++i) {
        same = polygon.points[i] == Canvas::Point{shape[i].x * s + dx, shape[i].y * s + dy};
      }
      if (!same) continue;
      colours[dy / cellHeight * 100 + offset / cellWidth][segment] = polygon.color;
      found = true;
    }
    EXPECT_TRUE(found) << "a polygon that is no segment";
  }
  Cells cells;
  for (const auto& [cell, segments] : colours) {
    Shown& shown = cells[cell];
    for (const auto& [segment, colour] : segments) {
      std::string& list = colour == label.OnColor() ? shown.lit : shown.dim;
      list += (list.empty() ? "" : " ") + std::to_string(segment);
    }
  }
  return cells;
}

Cells Paint(LedLabel& label, RecordingCanvas& canvas) {
  label.Paint(canvas);
  return Decode(label, canvas);
}

// A glyph as it shows: the segments given lit, the other thirteen or fourteen bars dim (points,
// commas and colon dots are never drawn dim).
Shown Glyph(const std::string& lit) {
  std::set<int> litSegments;
  std::istringstream in(lit);
  for (int segment = 0; in >> segment;) litSegments.insert(segment);
  std::string dim;
  for (int segment = 1; segment <= 14; ++segment) {
    if (litSegments.count(segment) == 0) dim += (dim.empty() ? "" : " ") + std::to_string(segment);
  }
  return {lit, dim};
}
const Shown kBlank = Glyph("");

struct LayoutCase {
  const char* what;
  std::string caption;
  int32_t columns;
  int32_t rows;
  Cells expected;
};

TEST(LedLabelLayout, Captions) {
  const LayoutCase cases[] = {
      {"empty: every bar dim, no points or colons",
       "",
       3,
       1,
       {{0, kBlank}, {1, kBlank}, {2, kBlank}}},
      {"12.50 in four columns",
       "12.50",
       4,
       1,
       {{0, Glyph("4 11")},
        {1, Glyph("1 6 7 8 9 14 15")},
        {2, Glyph("1 2 7 8 13 14")},
        {3, Glyph("1 2 5 6 9 10 13 14")}}},
      {".5: a blank cell with its point",
       ".5",
       2,
       1,
       {{0, Glyph("15")}, {1, Glyph("1 2 7 8 13 14")}}},
      {"1..2: the second point in a cell of its own; the row's closing blank would be past the "
       "edge, where nothing is laid out",
       "1..2",
       3,
       1,
       {{0, Glyph("4 11 15")}, {1, Glyph("15")}, {2, Glyph("1 6 7 8 9 14")}}},
      {"comma joins too, but not once the row is full",
       "7,",
       2,
       1,
       {{0, Glyph("1 6 13 16")}, {1, kBlank}}},
      {"a full one-column row draws no point", "7.", 1, 1, {{0, Glyph("1 6 13")}}},
      {"ÅÄÖ!?= are blank cells that count",
       "\xC5\xC4\xD6!?=",
       6,
       1,
       {{0, kBlank}, {1, kBlank}, {2, kBlank}, {3, kBlank}, {4, kBlank}, {5, kBlank}}},
      {"colon: its dots only", ":", 1, 1, {{0, {"17 18", ""}}}},
      {"A, line feed, point: only the point is left",
       "A\n.",
       2,
       1,
       {{0, Glyph("15")}, {1, kBlank}}},
      {"carriage return in one row: blanks, then nothing more",
       "A\rB",
       3,
       1,
       {{0, Glyph("1 2 6 7 8 9 13")}, {1, kBlank}, {2, kBlank}}},
      {"carriage return starts the next row",
       "A\rB",
       2,
       2,
       {{0, Glyph("1 2 6 7 8 9 13")},
        {1, kBlank},
        {100, Glyph("1 4 6 8 11 13 14")},
        {101, kBlank}}},
      {"rows after the text are blank",
       "A",
       2,
       2,
       {{0, Glyph("1 2 6 7 8 9 13")}, {1, kBlank}, {100, kBlank}, {101, kBlank}}},
      {"a full row wraps",
       "ABC",
       2,
       2,
       {{0, Glyph("1 2 6 7 8 9 13")},
        {1, Glyph("1 4 6 8 11 13 14")},
        {100, Glyph("1 2 9 14")},
        {101, kBlank}}},
  };
  for (const LayoutCase& c : cases) {
    LedLabel label(0, 0);
    label.SetColumns(c.columns);
    label.SetRows(c.rows);
    label.SetCaption(c.caption);
    RecordingCanvas canvas;
    EXPECT_EQ(Paint(label, canvas), c.expected) << c.what;
  }
}

TEST(LedLabelLayout, TwentyCharactersInNineteenColumnsShowTheFirstNineteen) {
  LedLabel label(39, 41);
  label.SetColumns(19);
  label.SetCaption("ABCDEFGHIJKLMNOPQRST");
  RecordingCanvas canvas;
  const Cells cells = Paint(label, canvas);
  ASSERT_EQ(cells.size(), 19u);
  EXPECT_EQ(cells.rbegin()->first, 18);
  EXPECT_EQ(cells.at(18), Glyph("1 2 7 12 14"));  // S, the 19th; the T is not drawn
}

TEST(LedLabelLayout, LowerCaseLooksLikeUpperCase) {
  LedLabel lower(0, 0);
  LedLabel upper(0, 0);
  lower.SetColumns(26);
  upper.SetColumns(26);
  lower.SetCaption("abcdefghijklmnopqrstuvwxyz");
  upper.SetCaption("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  std::vector<LedLabel::Polygon> a;
  std::vector<LedLabel::Polygon> b;
  lower.Layout(a);
  upper.Layout(b);
  EXPECT_EQ(a, b);
}

// The exact polygons of one cell, scaled and shifted: the top bar of the first cell at size 3
// (s = 2, the pen starting at x = 3), and the decimal point of the second.
TEST(LedLabelLayout, SegmentsAreScaledAndShifted) {
  LedLabel label(0, 0);
  label.SetSize(3);
  label.SetColumns(2);
  label.SetCaption("8.");
  std::vector<LedLabel::Polygon> polygons;
  label.Layout(polygons);
  ASSERT_FALSE(polygons.empty());
  const LedLabel::Polygon top{{{{7, 4}, {9, 2}, {25, 2}, {27, 4}, {25, 6}, {9, 6}}}, kOn};
  EXPECT_EQ(polygons.front(), top);
  const LedLabel::Polygon point{{{{31, 50}, {35, 50}, {35, 54}, {31, 54}, {31, 50}, {31, 50}}},
                                kOn};
  EXPECT_NE(std::find(polygons.begin(), polygons.end(), point), polygons.end());
}

// Points after a point each take a cell of their own without counting as a character, so a long
// run of them pushes the pen far past the right edge. What lies there cannot be seen and is not
// laid out: a megabyte of points costs no more than the widget's cells, and shows the same as a
// run just long enough to leave the row.
TEST(LedLabelLayout, AMegabyteOfPointsIsLaidOutWithinTheCells) {
  LedLabel label(0, 0);
  label.SetColumns(19);
  label.SetRows(2);
  const auto layout = [&](size_t points) {
    label.SetCaption("A" + std::string(points, '.') + "\rKASSA");
    std::vector<LedLabel::Polygon> polygons;
    label.Layout(polygons);
    return polygons;
  };
  const std::vector<LedLabel::Polygon> huge = layout(1 << 20);
  EXPECT_LE(huge.size(), 2u * 16 * 19 * 2) << "at most two glyphs a cell";
  EXPECT_EQ(huge, layout(40));
  // The second row, after the carriage return, is there as ever.
  EXPECT_TRUE(std::any_of(huge.begin(), huge.end(), [](const LedLabel::Polygon& polygon) {
    return polygon.color == LedLabel::kLime && polygon.points[0].y >= LedLabel::kCellHeight;
  }));
}

TEST(LedLabelColours, SegmentsInTheBackgroundColourAreNotDrawn) {
  LedLabel label(0, 0);
  label.SetColumns(1);
  label.SetCaption("1");
  RecordingCanvas canvas;
  label.SetOffColor(kBg);
  EXPECT_EQ(Paint(label, canvas), (Cells{{0, {"4 11", ""}}}));
  canvas.polygons.clear();
  label.SetOffColor(kOff);
  label.SetOnColor(kBg);
  const Cells cells = Paint(label, canvas);
  EXPECT_EQ(cells.at(0).dim, Glyph("4 11").dim);
  EXPECT_EQ(canvas.polygons.size(), 12u);
  EXPECT_EQ(canvas.fills, (std::vector<Color>{kBg, kBg}));
}

TEST(LedLabelProperties, ClampingResizingAndRepainting) {
  LedLabel label(39, 41);
  int invalidated = 0;
  label.OnInvalidate = [&] { ++invalidated; };
  EXPECT_EQ(label.Caption(), "LED-LABEL");
  EXPECT_EQ(std::make_pair(label.Width(), label.Height()), std::make_pair(170, 30));

  const struct {
    const char* what;
    std::function<void()> set;
    int32_t columns, rows, size, width, height;
  } cases[] = {
      {"Columns 0", [&] { label.SetColumns(0); }, 1, 1, 2, 17, 30},
      {"Columns 19", [&] { label.SetColumns(19); }, 19, 1, 2, 323, 30},
      {"Rows -3", [&] { label.SetRows(-3); }, 19, 1, 2, 323, 30},
      {"Rows 2", [&] { label.SetRows(2); }, 19, 2, 2, 323, 60},
      {"Size 1", [&] { label.SetSize(1); }, 19, 2, 2, 323, 60},
      {"Size 11", [&] { label.SetSize(11); }, 19, 2, 10, 2907, 540},
      {"Size 3", [&] { label.SetSize(3); }, 19, 2, 3, 646, 120},
      {"Columns beyond the cap", [&] { label.SetColumns(1 << 30); }, 256, 2, 3, 8704, 120},
  };
  for (const auto& c : cases) {
    const int before = invalidated;
    c.set();
    EXPECT_EQ(label.Columns(), c.columns) << c.what;
    EXPECT_EQ(label.Rows(), c.rows) << c.what;
    EXPECT_EQ(label.Size(), c.size) << c.what;
    EXPECT_EQ(std::make_pair(label.Width(), label.Height()), std::make_pair(c.width, c.height))
        << c.what;
    EXPECT_EQ(invalidated, before + 1) << c.what;
    EXPECT_EQ(std::make_pair(label.Left(), label.Top()), std::make_pair(39, 41)) << c.what;
  }

  // Equal values change nothing; every other change repaints.
  const int before = invalidated;
  label.SetSize(3);
  label.SetCaption("LED-LABEL");
  label.SetOnColor(kOn);
  EXPECT_EQ(invalidated, before);
  label.SetCaption(" ");
  label.SetOffColor(0x123456);
  label.SetBgColor(0x010101);
  EXPECT_EQ(invalidated, before + 3);
}

}  // namespace
}  // namespace kelvo
