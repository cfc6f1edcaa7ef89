// One full repaint of a mirror row through GDI, as the main window does it for each new caption:
// the row paints itself into its off-screen surface (background, then every segment as a filled
// polygon) and the surface is copied into the window's off-screen frame. Run under Wine; prints
// the median and the 99th percentile of 2000 repaints.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/win32/GdiCanvas.h"
#include "ui/LedLabel.h"

int main() {
  kelvo::LedLabel row(39, 41);
  row.SetColumns(19);
  kelvo::GdiCanvas surface;
  kelvo::GdiCanvas frame;
  frame.Resize(399, 168);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> times;
  const char* captions[] = {"Summa         123,50", "Kontant       200,00"};
  for (int i = 0; i < 2000; ++i) {
    row.SetCaption(captions[i % 2]);
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    row.Paint(surface);
    surface.CopyTo(frame.DC(), row.Left(), row.Top());
    GdiFlush();
    QueryPerformanceCounter(&end);
    times.push_back(1e6 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
  }
  std::sort(times.begin(), times.end());
  std::printf("repaint of a mirror row: median %.0f us, p99 %.0f us\n", times[times.size() / 2],
              times[times.size() * 99 / 100]);
  return 0;
}
