// The LED layout on arbitrary captions, colours, cell counts and sizes, painted on a canvas that
// really draws into a bitmap of exactly the widget's size. Points and commas in a row may push
// cells past the widget's edge: the canvas must clip them, and the drawing must stay linear in
// the caption's length.
//
// Input: columns, rows and size (each a signed byte, brought to a range that keeps the bitmap
// small), then the colours (bits 0-1 on, 2-3 off, 4-5 background, from four colours, so that any
// two may be the same), then the caption.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/RasterCanvas.h"
#include "ui/LedLabel.h"

namespace kelvo {
namespace {

constexpr size_t kSetUpSize = 4;
constexpr Color kColours[] = {LedLabel::kBlack, LedLabel::kLime, 0x0E3432, 0xFFFFFF};
// Fourteen bars, a point and a comma: the most polygons one cell can take.
constexpr size_t kMostPolygonsPerCell = 16;

void Run(const uint8_t* data, size_t size) {
  if (size < kSetUpSize) return;
  LedLabel label(39, 41);
  label.SetColumns(static_cast<int8_t>(data[0]) % 21);
  label.SetRows(static_cast<int8_t>(data[1]) % 3);
  label.SetSize(static_cast<int8_t>(data[2]) % 13);
  label.SetOnColor(kColours[data[3] & 3]);
  label.SetOffColor(kColours[(data[3] >> 2) & 3]);
  label.SetBgColor(kColours[(data[3] >> 4) & 3]);
  label.SetCaption(
      std::string(reinterpret_cast<const char*>(data) + kSetUpSize, size - kSetUpSize));

  RasterCanvas canvas;
  label.Paint(canvas);

  const int32_t s = label.Size() - 1;
  KELVO_FUZZ_CHECK(label.Width() == label.Columns() * LedLabel::kCellWidth * s &&
                       label.Height() == label.Rows() * LedLabel::kCellHeight * s,
                   "the widget's size does not follow its cells");
  KELVO_FUZZ_CHECK(
      canvas.resizes == 1 && canvas.width == label.Width() && canvas.height == label.Height(),
      "the bitmap is not the widget's size");
  KELVO_FUZZ_CHECK(canvas.fills == 1, "the background is not filled once");
  KELVO_FUZZ_CHECK(canvas.polygonsInFillColour == 0, "a segment drawn in the background colour");
  // Each character draws at most one cell (a leading point or comma adds a blank one), and the
  // blank cells that fill rows up add at most the whole grid.
  const size_t cells = label.Caption().size() + 1 +
                       static_cast<size_t>(label.Columns()) * static_cast<size_t>(label.Rows());
  KELVO_FUZZ_CHECK(canvas.polygons <= kMostPolygonsPerCell * cells,
                   "more polygons than the caption's length allows");
  KELVO_FUZZ_CHECK(canvas.points == 6 * canvas.polygons, "a segment without its six points");
}

}  // namespace
}  // namespace kelvo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvo::Run(data, size);
  return 0;
}
