// Laying out a mirror row as the main window shows it: a 19-column, one-row widget with a
// 19-character caption holding a decimal comma (20 characters in all), into a polygon list that
// is reused from paint to paint.

#include <benchmark/benchmark.h>

#include <vector>

#include "ui/LedLabel.h"

namespace {

void BM_LayOutAMirrorRow(benchmark::State& state) {
  kelvo::LedLabel row(39, 41);
  row.SetColumns(19);
  row.SetCaption("Summa         123,50");
  std::vector<kelvo::LedLabel::Polygon> polygons;
  for (auto _ : state) {
    row.Layout(polygons);
    benchmark::DoNotOptimize(polygons.data());
  }
  state.counters["polygons"] = static_cast<double>(polygons.size());
}
BENCHMARK(BM_LayOutAMirrorRow);

}  // namespace
