#include "ui/DisplayPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvo {

namespace {

constexpr Color Rgb(int r, int g, int b) {
  return static_cast<Color>(r) | static_cast<Color>(g) << 8 | static_cast<Color>(b) << 16;
}

Color Blend(Color from, Color to, double t) {
  auto channel = [&](int shift) {
    const double a = (from >> shift) & 0xFF;
    const double b = (to >> shift) & 0xFF;
    return static_cast<Color>(std::lround(a + (b - a) * t)) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

struct Box {
  int32_t left, top, right, bottom;  // right and bottom excluded
  int32_t radius = 0;
};

// The half-width a rounded box loses at row y to its corners.
int32_t Inset(const Box& box, int32_t y) {
  const int32_t fromTop = y - box.top;
  const int32_t fromBottom = box.bottom - 1 - y;
  const int32_t d = std::min(fromTop, fromBottom);
  if (d >= box.radius) return 0;
  const double dy = box.radius - d - 0.5;
  return box.radius -
         static_cast<int32_t>(std::lround(std::sqrt(box.radius * box.radius - dy * dy)));
}

void Rectangle(Canvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
               Color color) {
  const Canvas::Point corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  canvas.FillPolygon(corners, color);
}

// A rounded box shaded from one colour at the top to another at the bottom, one pixel row at a
// time.
void ShadedBox(Canvas& canvas, const Box& box, Color top, Color bottom) {
  const int32_t height = box.bottom - box.top;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    const int32_t inset = Inset(box, y);
    Rectangle(canvas, box.left + inset, y, box.right - inset, y + 1,
              Blend(top, bottom, height > 1 ? double(y - box.top) / (height - 1) : 0.0));
  }
}

void Box3D(Canvas& canvas, const Box& box, Color light, Color dark, Color face) {
  ShadedBox(canvas, box, light, light);
  ShadedBox(canvas, {box.left + 1, box.top + 1, box.right, box.bottom, box.radius}, dark, dark);
  ShadedBox(canvas, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, box.radius}, face,
            face);
}

}  // namespace

void DrawDisplayPicture(Canvas& canvas) {
  canvas.Resize(kDisplayPictureWidth, kDisplayPictureHeight);
  canvas.Fill(Rgb(255, 255, 255));

  // The pole and its foot, behind the housing.
  ShadedBox(canvas, {186, 140, 214, 178}, Rgb(96, 100, 108), Rgb(60, 63, 70));
  ShadedBox(canvas, {120, 176, 280, 191, 6}, Rgb(88, 92, 100), Rgb(44, 46, 52));
  // A soft shadow under the housing, then the housing: dark grey plastic, lit from above.
  ShadedBox(canvas, {14, 14, 392, 158, 18}, Rgb(226, 226, 226), Rgb(200, 200, 200));
  ShadedBox(canvas, {10, 8, 390, 154, 18}, Rgb(84, 89, 98), Rgb(36, 38, 44));
  ShadedBox(canvas, {12, 10, 388, 14, 16}, Rgb(128, 134, 144), Rgb(96, 101, 110));
  // The bezel around the glass, sunk into the front.
  Box3D(canvas, {26, 28, 376, 116, 6}, Rgb(22, 23, 27), Rgb(110, 116, 126), Rgb(28, 30, 34));
  // The glass: nearly black with a green cast, darker towards the bottom, and a faint reflection
  // along its top edge.
  ShadedBox(canvas, {32, 34, 370, 110, 3}, Rgb(14, 26, 20), Rgb(4, 8, 6));
  ShadedBox(canvas, {34, 35, 368, 38, 2}, Rgb(40, 58, 50), Rgb(22, 34, 28));
  // The power lamp and the vents of the lower front (the maker's name and the version are
  // printed between them, at 171, 119 and 363, 119).
  ShadedBox(canvas, {32, 124, 40, 132, 4}, Rgb(120, 255, 120), Rgb(20, 170, 40));
  for (int32_t x = 252; x < 344; x += 8) {
    ShadedBox(canvas, {x, 124, x + 4, 144, 2}, Rgb(22, 24, 28), Rgb(48, 51, 58));
  }
}

}  // namespace kelvo
