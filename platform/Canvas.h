#pragma once

#include <cstdint>
#include <span>

namespace kelvo {

// A colour as 0x00BBGGRR: red in the low byte.
using Color = uint32_t;

// An off-screen drawing surface: what is drawn here is shown only when its owner copies the whole
// surface to the screen in one operation, so a picture built from many parts never flickers.
// Coordinates are pixels from the top-left corner; what falls outside the surface is clipped.
class Canvas {
 public:
  struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
  };

  virtual ~Canvas() = default;

  // Makes the surface width x height pixels (at least 1 x 1); its contents are then undefined.
  virtual void Resize(int32_t width, int32_t height) = 0;
  // Paints the whole surface in one colour.
  virtual void Fill(Color color) = 0;
  // Fills the polygon through points in one colour, without an outline.
  virtual void FillPolygon(std::span<const Point> points, Color color) = 0;
};

}  // namespace kelvo
