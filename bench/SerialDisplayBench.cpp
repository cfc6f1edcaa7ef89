// The serial display driver's own cost of a two-row request: WriteRows of a centred greeting into
// a device that takes every byte at once, so that only the driver and the port component are
// measured (goal: under 2 µs).

#include <benchmark/benchmark.h>

#include "display/serial/SerialDisplay.h"
#include "platform/SerialDevice.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeTimerHost.h"

namespace {

// Opens, accepts every setting and swallows every byte, keeping only a count.
class NullSerialDevice : public kelvo::SerialDevice {
 public:
  bool Open(const std::string&) override { return true; }
  std::string OpenFailure() const override { return {}; }
  void Close() override {}
  bool SetLineSettings(const LineSettings&) override { return true; }
  bool SetQueueSizes(uint32_t, uint32_t) override { return true; }
  bool SetTimeouts(const Timeouts&) override { return true; }
  bool Purge(bool, bool) override { return true; }
  bool ClearErrors(QueueStatus& status) override {
    status = QueueStatus{};
    return true;
  }
  bool GetModemStatus(ModemStatus& status) override {
    status = ModemStatus{};
    return true;
  }
  bool Read(void*, uint32_t, uint32_t& read) override {
    read = 0;
    return true;
  }
  bool Write(const void*, uint32_t count, uint32_t& written) override {
    written = count;
    bytes += count;
    return true;
  }

  uint64_t bytes = 0;
};

void BM_KelvoVFDWriteRowsTwoRows(benchmark::State& state) {
  kelvo::FakeMessagePump pump;
  kelvo::FakeTimerHost timers(pump);
  NullSerialDevice device;
  kelvo::SerialDisplay vfd(device, pump, timers);
  vfd.Connect();
  vfd.SetRow1("Kelvo");
  vfd.SetRow1Centered(true);
  vfd.SetRow2("R\xE4kna med 123,50 kr");
  for (auto _ : state) vfd.WriteRows();
  benchmark::DoNotOptimize(device.bytes);
  state.counters["bytes_per_write"] =
      static_cast<double>(device.bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KelvoVFDWriteRowsTwoRows);

}  // namespace
