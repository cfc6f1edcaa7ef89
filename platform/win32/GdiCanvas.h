#pragma once

#include <windows.h>

#include "platform/Canvas.h"
#include "platform/win32/Handles.h"

namespace kelvo {

// An off-screen surface of GDI: a memory device context with a 32-bit bitmap of its own. Polygons
// are filled with the device context's brush and no pen, so they have no outline (GDI leaves out
// their right and bottom edges). A surface that cannot be made (out of memory) stays 1 x 1, and
// what is drawn on it is lost. Used on one thread.
class GdiCanvas : public Canvas {
 public:
  GdiCanvas();

  void Resize(int32_t width, int32_t height) override;
  void Fill(Color color) override;
  void FillPolygon(std::span<const Point> points, Color color) override;

  // The surface's device context, for drawing that the canvas does not offer (text, pictures).
  HDC DC() const { return dc_.get(); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Copies the whole surface to target with its top-left corner at x, y, in one operation.
  void CopyTo(HDC target, int32_t x, int32_t y) const;

 private:
  UniqueBitmap bitmap_;  // released after the device context it is selected into
  UniqueDC dc_;
  int32_t width_ = 1;
  int32_t height_ = 1;
};

}  // namespace kelvo
