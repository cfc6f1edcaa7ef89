#include "platform/win32/GdiCanvas.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "ui/LedLabel.h"

namespace kelvo {
namespace {

constexpr COLORREF kLit = 0x00FF00;
constexpr COLORREF kDim = 0x0E3432;
constexpr COLORREF kBlack = 0x000000;

// The pixel at the centre of a segment of a cell (size 2: cells of 17 x 30 from x = 2).
COLORREF SegmentPixel(const GdiCanvas& canvas, int cell, int x, int y) {
  return GetPixel(canvas.DC(), 2 + 17 * cell + x, y);
}

// A caption painted through GDI: lit segments lime, unlit ones dim, the gaps black, and a
// decimal point only where it is lit.
TEST(GdiCanvas, PaintsTheLedSegmentsOfACaption) {
  LedLabel label(0, 0);
  label.SetColumns(3);
  label.SetCaption("1.7");
  GdiCanvas canvas;
  label.Paint(canvas);
  ASSERT_EQ(canvas.Width(), 51);
  ASSERT_EQ(canvas.Height(), 30);
  const struct {
    int cell, x, y;
    COLORREF colour;
    const char* what;
  } pixels[] = {
      {0, 7, 8, kLit, "1: upper middle bar"},  {0, 7, 20, kLit, "1: lower middle bar"},
      {0, 7, 2, kDim, "1: top bar"},           {0, 2, 8, kDim, "1: upper left bar"},
      {0, 15, 26, kLit, "1: its point"},       {1, 7, 2, kLit, "7: top bar"},
      {1, 12, 20, kLit, "7: lower right bar"}, {1, 7, 26, kDim, "7: bottom bar"},
      {1, 15, 26, kBlack, "7: no point"},      {2, 7, 14, kDim, "blank: middle"},
      {0, 0, 0, kBlack, "the corner"},         {1, 15, 10, kBlack, "between two cells"},
  };
  for (const auto& p : pixels) {
    EXPECT_EQ(SegmentPixel(canvas, p.cell, p.x, p.y), p.colour) << p.what;
  }
}

// Resizing keeps working after a surface that could not be made, and a copy puts the whole
// surface at its place in one operation.
TEST(GdiCanvas, CopiesTheWholeSurface) {
  GdiCanvas source;
  source.Resize(4, 3);
  source.Fill(0x123456);
  GdiCanvas target;
  target.Resize(10, 10);
  target.Fill(0);
  source.CopyTo(target.DC(), 5, 6);
  EXPECT_EQ(GetPixel(target.DC(), 5, 6), 0x123456u);
  EXPECT_EQ(GetPixel(target.DC(), 8, 8), 0x123456u);
  EXPECT_EQ(GetPixel(target.DC(), 9, 8), 0u);
  EXPECT_EQ(GetPixel(target.DC(), 5, 9), 0u);

  source.Resize(1 << 30, 1 << 30);  // far too large: the surface stays as it was
  EXPECT_EQ(source.Width(), 4);
  source.Fill(0x654321);
  EXPECT_EQ(GetPixel(source.DC(), 3, 2), 0x654321u);
}

}  // namespace
}  // namespace kelvo
