#include "platform/win32/GdiCanvas.h"

#include <algorithm>
#include <vector>

#include "platform/win32/Win32Error.h"

namespace kelvo {

GdiCanvas::GdiCanvas() : dc_(CreateCompatibleDC(nullptr)) {
  if (!dc_) throw LastWin32Failure("Creating an off-screen drawing surface");
  // Stock objects: nothing to release. Every fill takes its colour from the brush of the device
  // context, so no brush is made per colour.
  SelectObject(dc_.get(), GetStockObject(NULL_PEN));
  SelectObject(dc_.get(), GetStockObject(DC_BRUSH));
}

void GdiCanvas::Resize(int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (bitmap_ && width == width_ && height == height_) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return;  // keeps the surface it has
  SelectObject(dc_.get(), bitmap.get());
  bitmap_ = std::move(bitmap);  // the previous bitmap, no longer selected, is released
  width_ = width;
  height_ = height;
}

void GdiCanvas::Fill(Color color) {
  SetDCBrushColor(dc_.get(), color);
  PatBlt(dc_.get(), 0, 0, width_, height_, PATCOPY);
}

void GdiCanvas::FillPolygon(std::span<const Point> points, Color color) {
  if (points.empty()) return;
  POINT fixed[8];
  std::vector<POINT> many;
  POINT* corners = fixed;
  if (points.size() > std::size(fixed)) {
    many.resize(points.size());
    corners = many.data();
  }
  for (size_t i = 0; i < points.size(); ++i) corners[i] = {points[i].x, points[i].y};
  SetDCBrushColor(dc_.get(), color);
  Polygon(dc_.get(), corners, static_cast<int>(points.size()));
}

void GdiCanvas::CopyTo(HDC target, int32_t x, int32_t y) const {
  BitBlt(target, x, y, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

}  // namespace kelvo
