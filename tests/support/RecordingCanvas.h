#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace kelvo {

// A canvas that records what is drawn on it, in order: its size, its fills and its polygons.
class RecordingCanvas : public Canvas {
 public:
  struct Polygon {
    std::vector<Point> points;
    Color color;
  };

  int32_t width = 0;
  int32_t height = 0;
  std::vector<Color> fills;
  std::vector<Polygon> polygons;

  void Resize(int32_t w, int32_t h) override {
    width = w;
    height = h;
  }
  void Fill(Color color) override { fills.push_back(color); }
  void FillPolygon(std::span<const Point> points, Color color) override {
    polygons.push_back({{points.begin(), points.end()}, color});
  }
};

}  // namespace kelvo
