// Requests from their raw WM_COPYDATA bytes through decoding, intake, the display queue, the
// display thread's routing and the serial display component on a fake line, on virtual time. What
// reaches the line is read back through VirtualDisplay and must be the component's own commands
// around row texts that fit their rows.
//
// Input: three bytes of set-up, then requests until the input ends (at most 16), each
//   code (4 bytes, little-endian) | delay (1 byte) | length (2 bytes, little-endian) | text
// A request arrives delay * 10 ms after the one before; its text (NULs anywhere) is the sender's
// buffer of length bytes, cut to what the input has left.
// Set-up byte 0: bit 0 display active (else it is made inactive after the greeting), bit 1 centre
//   row 1, bit 2 centre row 2, bit 3 the display thread's tick counter wraps during the run, bits
//   4-5 the line's trouble: none, unplugged, stalled, slow.
// Set-up byte 1: unplugged or stalled, the trouble starts after 4 * this many more bytes; slow,
//   low nibble + 1 bytes per write call and 25 ms * high nibble + 1 ms between them.
// Set-up byte 2: unplugged, the device is plugged in again at 20 ms * this (0: never).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/DisplayJobs.h"
#include "display/Displays.h"
#include "display/serial/SerialDisplay.h"
#include "server/DisplayRequest.h"
#include "server/RequestIntake.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeLineDisplay.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/FakeSerialDevice.h"
#include "tests/support/FakeTimerHost.h"
#include "tests/support/FakeUsbSerialPorts.h"
#include "tests/support/FakeWorker.h"
#include "tests/support/MemoryProfileStore.h"
#include "tools/virtual-display/VirtualDisplay.h"

namespace kelvo {
namespace {

constexpr uint8_t kActive = 1 << 0;
constexpr uint8_t kCentre1 = 1 << 1;
constexpr uint8_t kCentre2 = 1 << 2;
constexpr uint8_t kWrapTick = 1 << 3;
constexpr int kTroubleShift = 4;
enum Trouble { kNone, kUnplugged, kStalled, kSlow };

constexpr size_t kSetUpSize = 3;
constexpr size_t kRequestHeaderSize = 7;
// Enough for the interplay of a few requests; more would only make each run longer.
constexpr int kMaxRequests = 16;
// Long enough for the reopening timer to try twice once the device is back.
constexpr uint64_t kReopenTriesMs = 2 * SerialDisplay::kLineIntervalMs + 100;

// The mirror rows, and the drawer, which counts the openings asked of it.
struct MirrorAndDrawer : MirrorRows, CashDrawer {
  void ShowRows(const TwoRows&) override {}
  void OpenCashDrawer() override { ++opened; }
  void SettingsRead() override {}
  void End(std::function<void()> ended) override { ended(); }

  int opened = 0;
};

bool MovesCursor(const VirtualDisplay::LogEntry& entry) {
  using Kind = VirtualDisplay::LogEntry::Kind;
  return entry.kind == Kind::kInitialize || entry.kind == Kind::kClearDisplay ||
         entry.kind == Kind::kCursor || entry.kind == Kind::kClearRow;
}

// The length of the display component's command that starts at bytes[i]: ESC @, FF, CAN, US MD3
// or US $ with a column of 1-20 and a row of 1-2. 0 for a character (0x20 and above). A command
// cut off by the end of the stretch counts as what is left of it.
size_t CommandLength(const std::string& bytes, size_t i) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[i + k]); };
  const size_t left = bytes.size() - i;
  switch (at(0)) {
    case 0x0C:
    case 0x18:
      return 1;
    case 0x1B:
      KELVO_FUZZ_CHECK(left < 2 || at(1) == '@', "ESC followed by something other than @");
      return std::min<size_t>(left, 2);
    case 0x1F:
      if (left < 2) return left;
      if (at(1) == 0x03) return 2;
      KELVO_FUZZ_CHECK(at(1) == '$', "US followed by something other than $ or 03");
      KELVO_FUZZ_CHECK(left < 3 || (at(2) >= 1 && at(2) <= 20), "a cursor column outside 1-20");
      KELVO_FUZZ_CHECK(left < 4 || (at(3) >= 1 && at(3) <= 2), "a cursor row outside 1-2");
      return std::min<size_t>(left, 4);
    default:
      KELVO_FUZZ_CHECK(at(0) >= 0x20, "a control byte that is no command of the display");
      return 0;
  }
}

// One stretch of the line: every byte below 0x20 belongs to one of the component's commands, no
// row text carries 0x7F, and no row text runs on past column 20 into the other row. With only
// set, every character of a row text is one of those.
void CheckStretch(const std::string& bytes, std::string_view only = {}) {
  VirtualDisplay display;
  // The last character filled column 20 in overwrite mode: the cursor now stands in the other row.
  bool filledRow = false;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = CommandLength(bytes, i);
    if (length == 0) {
      KELVO_FUZZ_CHECK(bytes[i] != '\x7F', "DEL in a row text");
      KELVO_FUZZ_CHECK(!filledRow, "a row text longer than the 20 columns left for it");
      KELVO_FUZZ_CHECK(only.empty() || only.find(bytes[i]) != std::string_view::npos,
                       "a request's text reached a display that is not active");
      const int row = display.CursorRow();
      display.Feed(std::string_view(bytes).substr(i, 1));
      filledRow =
          display.CurrentMode() == VirtualDisplay::Mode::kOverwrite && display.CursorRow() != row;
      ++i;
    } else {
      display.Feed(std::string_view(bytes).substr(i, length));
      if (!display.InCommand() && MovesCursor(display.Log().back())) filledRow = false;
      i += length;
    }
  }
  KELVO_FUZZ_CHECK(display.Counts().unknown == 0, "the display met a command it does not know");
}

uint32_t Read32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void Run(const uint8_t* data, size_t size) {
  if (size < kSetUpSize) return;
  const uint8_t setUp = data[0];
  const uint8_t troubleAt = data[1];
  const uint8_t plugInAt = data[2];
  const auto trouble = static_cast<Trouble>((setUp >> kTroubleShift) & 3);

  FakeMessagePump window;
  FakeSerialDevice* device = nullptr;
  FakeWorker<Displays> work(
      window,
      [&](MessagePump& pump, TimerHost& timers) {
        auto serial = std::make_unique<FakeSerialDevice>(work.thread.pump);
        device = serial.get();
        return std::make_unique<Displays>(
            std::move(serial), std::make_unique<FakeLineDisplay>(),
            [] { return std::make_unique<FakeLineDisplay>(); },
            std::make_unique<FakeUsbSerialPortList>(), std::make_unique<FakePortArrivals>(), pump,
            timers, NoDiagnosticLog());
      },
      (setUp & kWrapTick) != 0 ? 0xFFFFFFFFu - 1500 : 0);
  DisplayJobs display(work, NoDiagnosticLog());
  MemoryProfileStore store;
  const std::string file = "C:\\Pos\\KELVOVFD.INI";
  store.WriteString(file, "LCD", "ID", "Epson kompatibel comport 1");
  store.WriteString(file, "LCD", "Div_FastC1", (setUp & kCentre1) != 0 ? "J" : "N");
  store.WriteString(file, "LCD", "Div_FastC2", (setUp & kCentre2) != 0 ? "J" : "N");
  FakeProcessInfo process;
  SettingsFields fields;
  ServerState state;
  Configuration configuration(store, process, fields, state);
  FakeDialogs dialogs;
  MirrorAndDrawer mirror;
  FakeTimerHost windowTimers(window);
  DisplayQueue queue(display, configuration, mirror, state, dialogs, NoDiagnosticLog(),
                     windowTimers);
  StatusBoard status("1.0");
  RequestIntake intake(state, queue, mirror, status);

  queue.LoadSettings();
  window.RunFor(0);
  KELVO_FUZZ_CHECK(device != nullptr && device->IsOpen() && state.displayActive,
                   "the serial display did not connect");
  state.displayActive = (setUp & kActive) != 0;
  switch (trouble) {
    case kNone:
      break;
    case kUnplugged:
      device->Unplug(4u * troubleAt);
      if (plugInAt != 0) window.PostAt(20u * plugInAt, [device] { device->PlugIn(); });
      break;
    case kStalled:
      device->StallWrites(4u * troubleAt);
      break;
    case kSlow:
      // Slow, but never so slow that a write times out: a display that is only slow gets every
      // command whole.
      device->SetWritePace(1 + (troubleAt & 0x0F), 1 + 25u * (troubleAt >> 4));
      break;
  }

  int drawerRequests = 0;
  uint64_t arrival = 0;
  int requests = 0;
  for (size_t p = kSetUpSize; p + kRequestHeaderSize <= size && requests < kMaxRequests;
       ++requests) {
    const uint32_t code = Read32(data + p);
    arrival += 10u * data[p + 4];
    const size_t length =
        std::min<size_t>(data[p + 5] | data[p + 6] << 8, size - p - kRequestHeaderSize);
    p += kRequestHeaderSize;
    // The sender's buffer, exactly as long as the request says, so that reading past it is caught.
    std::vector<char> buffer(data + p, data + p + length);
    p += length;
    window.PostAt(arrival, [&, code, buffer = std::move(buffer)] {
      if (code == kOpenCashDrawer) ++drawerRequests;
      const void* text = buffer.empty() ? nullptr : buffer.data();
      intake.HandleRequest(DecodeRequest(code, static_cast<uint32_t>(buffer.size()), text),
                           TillStatus::RequestSource::kRegister);
    });
  }
  // The display thread has time to reopen a line that came back.
  uint64_t end = arrival + 1000;
  if (trouble == kUnplugged) end = std::max<uint64_t>(end, 20u * plugInAt) + kReopenTriesMs;
  window.RunFor(end);
  work.thread.pump.RunFor(end);

  KELVO_FUZZ_CHECK(mirror.opened == drawerRequests, "the drawer did not open once per request 3");
  const std::vector<std::string> stretches = device->WrittenPerOpening();
  work.thread.EndNow();
  KELVO_FUZZ_CHECK(work.thread.timers.RunningCount() == 0, "a timer of the display outlives it");
  for (const std::string& stretch : stretches) {
    CheckStretch(stretch, state.displayActive ? std::string_view() : "KelvoVvzudar ");
  }
}

}  // namespace
}  // namespace kelvo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvo::Run(data, size);
  return 0;
}
