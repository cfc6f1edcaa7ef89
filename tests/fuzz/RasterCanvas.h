#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "platform/Canvas.h"

namespace kelvo {

// A canvas that really draws, into a bitmap on the heap of exactly its size (one byte a pixel, the
// colour's low byte), so that AddressSanitizer catches a pixel written outside it. Polygons are
// filled the way GDI fills them in its alternate mode: the pixels whose centres lie inside, the
// right and bottom edges left out, clipped to the bitmap. It counts what it is asked to draw.
class RasterCanvas : public Canvas {
 public:
  int32_t width = 0;  // 0 until the first Resize
  int32_t height = 0;
  int resizes = 0;
  int fills = 0;
  size_t polygons = 0;
  size_t points = 0;
  size_t polygonsInFillColour = 0;  // drawn in the colour of the last Fill

  void Resize(int32_t w, int32_t h) override {
    ++resizes;
    width = std::max(w, 1);
    height = std::max(h, 1);
    pixels_.reset(new uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  }

  void Fill(Color color) override {
    ++fills;
    fillColour_ = color;
    std::memset(pixels_.get(), static_cast<uint8_t>(color),
                static_cast<size_t>(width) * static_cast<size_t>(height));
  }

  // The canvas is the test's own: left out of the coverage that steers the fuzzer, whose
  // comparisons would otherwise cost most of each run.
  __attribute__((no_sanitize("coverage"))) void FillPolygon(std::span<const Point> corners,
                                                            Color color) override {
    ++polygons;
    points += corners.size();
    if (fills > 0 && color == fillColour_) ++polygonsInFillColour;
    if (corners.size() < 3 || corners.size() > kMaxCorners || !pixels_) return;
    int32_t top = corners[0].y, bottom = top, left = corners[0].x, right = left;
    for (const Point& corner : corners) {
      top = std::min(top, corner.y);
      bottom = std::max(bottom, corner.y);
      left = std::min(left, corner.x);
      right = std::max(right, corner.x);
    }
    if (right <= 0 || left >= width) return;  // wholly beside the bitmap
    // Rows from max(top, 0) to min(bottom, height) - 1.
    for (int32_t y = std::max(top, 0); y < std::min(bottom, height); ++y) {
      const double centre = y + 0.5;
      double crossings[kMaxCorners];
      size_t count = 0;
      for (size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        if ((a.y <= centre) == (b.y <= centre)) continue;
        double x = a.x + (centre - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
        size_t k = count++;
        for (; k > 0 && crossings[k - 1] > x; --k) crossings[k] = crossings[k - 1];
        crossings[k] = x;
      }
      for (size_t i = 0; i + 1 < count; i += 2) {
        // Pixel x is inside when its centre x + 0.5 lies in [left crossing, right crossing).
        const double from = std::clamp(std::ceil(crossings[i] - 0.5), 0.0, double(width));
        const double to = std::clamp(std::ceil(crossings[i + 1] - 0.5), 0.0, double(width));
        if (from < to) {
          std::memset(pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(width) +
                          static_cast<size_t>(from),
                      static_cast<uint8_t>(color), static_cast<size_t>(to - from));
        }
      }
    }
  }

 private:
  static constexpr size_t kMaxCorners = 16;

  std::unique_ptr<uint8_t[]> pixels_;
  Color fillColour_ = 0;
};

}  // namespace kelvo
