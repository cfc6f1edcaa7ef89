// Taking in a typical label/value request: the private copy of the sender's text and the split
// into its four fields, as the request handler does before anything is shown.

#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/TextUtils.h"
#include "server/DisplayRequest.h"

namespace {

void BM_DecodeAndSplitLabelValueRequest(benchmark::State& state) {
  const char text[] =
      "Summa\xA4"
      "123,50\xA4Kontant\xA4"
      "200,00";
  for (auto _ : state) {
    kelvo::DisplayRequest request =
        kelvo::DecodeRequest(2, static_cast<uint32_t>(sizeof text), text);
    std::string fields[4];
    for (int n = 0; n < 4; ++n) {
      fields[n] = kelvo::ExtractField(request.text, n + 1, kelvo::kFieldSeparator);
    }
    benchmark::DoNotOptimize(fields);
  }
}
BENCHMARK(BM_DecodeAndSplitLabelValueRequest);

}  // namespace
