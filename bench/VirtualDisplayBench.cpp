// How fast VirtualDisplay takes in display traffic: the end-to-end tests and vfd-sim feed it
// everything a display receives, so it must never be the slow part (goal: over 50 MB/s).

#include <benchmark/benchmark.h>

#include <string>

#include "tools/virtual-display/VirtualDisplay.h"

namespace {

constexpr size_t kStreamSize = 64 * 1024;

std::string Repeat(const std::string& piece) {
  std::string stream;
  while (stream.size() < kStreamSize) stream += piece;
  return stream;
}

void FeedStream(benchmark::State& state, const std::string& stream) {
  kelvo::VirtualDisplay display;
  for (auto _ : state) {
    display.Feed(stream);
    benchmark::DoNotOptimize(display.Counts());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stream.size()));
}

// Two-row requests as the serial driver writes them: initialise, clear, a centred row 1 and row 2.
void BM_VirtualDisplayTwoRowFrames(benchmark::State& state) {
  FeedStream(state, Repeat("\x1B@\x0C\x1F$\x01\x01\x1F$\x08\x01Kelvo\x1F$\x01\x02"
                           "Vovovozudar 123,50"));
}
BENCHMARK(BM_VirtualDisplayTwoRowFrames);

// A marquee: the row is full, so every character moves it one place left.
void BM_VirtualDisplayScrollingText(benchmark::State& state) {
  FeedStream(state, "\x1F\x03" + Repeat("Erbjudande: tv\x86 f\x94r en! "));
}
BENCHMARK(BM_VirtualDisplayScrollingText);

// Plain text in overwrite mode, wrapping from row to row.
void BM_VirtualDisplayText(benchmark::State& state) {
  FeedStream(state, Repeat("R\x84kna h\x94gt och l\x86gt "));
}
BENCHMARK(BM_VirtualDisplayText);

}  // namespace
