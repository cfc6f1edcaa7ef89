// The watch over a drawer after its opening, for each way that can tell the drawer's state: a
// network printer, a printer on a COM port and an OPOS drawer, on fakes and virtual time.
#include "drawer/DrawerWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawer/ReceiptPrinterDrawer.h"
#include "platform/KelvoError.h"
#include "platform/VendorFault.h"
#include "tests/support/DrawerDevices.h"

namespace kelvo {
namespace {

using Lines = std::vector<std::string>;
using Device = FakeNetworkConnector::Device;

constexpr char kStatusOpen = '\x16';    // pin 3 high
constexpr char kStatusClosed = '\x12';  // pin 3 low
const std::string kStatusRequest{'\x10', '\x04', '\x01'};

// A way to a drawer, as a test drives it: the drawer field's text, what the test sets up so that
// the drawer opens, and how it makes the drawer's switch read open, closed, or not at all (the way
// is gone).
struct Way {
  const char* name;
  std::string drawerKind;
  std::string logName;  // the drawer in the log's words
  std::function<void(DrawerDevices&)> setUp;
  // nullopt: nothing answers any more.
  std::function<void(DrawerDevices&, std::optional<bool> open)> setDrawer;
  std::string whyNoAnswer;  // the last request's why once nothing answers
};

std::vector<Way> Ways() {
  return {
      {"network printer", "N\xC4TSKRIVARE:10.0.0.5", "Drawer on network printer 10.0.0.5:9100",
       [](DrawerDevices& d) { d.network->devices["10.0.0.5"] = Device::kPrinter; },
       [](DrawerDevices& d, std::optional<bool> open) {
         d.network->devices["10.0.0.5"] = open ? Device::kPrinter : Device::kOff;
         if (!open) return;
         d.network->answers["10.0.0.5"] = std::string(1, *open ? kStatusOpen : kStatusClosed);
       },
       "connecting to 10.0.0.5:9100: no answer within 300 ms"},
      {"COM port", "SERIELL:COM3", "Drawer on COM3", [](DrawerDevices&) {},
       [](DrawerDevices& d, std::optional<bool> open) {
         std::string status = open ? std::string(1, *open ? kStatusOpen : kStatusClosed) : "";
         d.serial->AnswerWrites([status](const std::string& written) {
           return written == kStatusRequest ? status : std::string();
         });
       },
       "no answer from the printer on COM3 within 300 ms"},
      {"OPOS drawer", "OPOS:Kassa", "OPOS drawer \"Kassa\"", [](DrawerDevices&) {},
       [](DrawerDevices& d, std::optional<bool> open) {
         FakeCashDrawerControl& control = *d.oposControls.back();
         if (!open) {
           control.script = [](const std::string& call) -> std::optional<int32_t> {
             if (call == "DrawerOpened") throw KelvoError("DrawerOpened failed (0x80020009)");
             return std::nullopt;
           };
           return;
         }
         control.script = nullptr;
         control.drawerOpen = *open;
       },
       "DrawerOpened: DrawerOpened failed (0x80020009)"},
  };
}

// The drawers with the settings read, and the test's hands on the drawer thread's clock.
struct Watched : DrawerDevices {
  explicit Watched(const Way& driven) : way(driven) {
    drawer.SettingsRead();
    way.setUp(*this);
  }

  // Opens the drawer (its switch reading open from the first request on), with the alarm after
  // alarmSeconds.
  void OpenDrawer(uint32_t alarmSeconds = 60) {
    settings.drawerKind = way.drawerKind;
    settings.drawerAlarmSeconds = alarmSeconds;
    drawer.OpenCashDrawer();
    pump.RunFor(0);
    way.setDrawer(*this, true);
  }
  void SetDrawer(std::optional<bool> open) { way.setDrawer(*this, open); }
  // The drawer thread's message loop for ms: its timers tick.
  void Watch(uint64_t ms) { work.thread.pump.RunFor(ms); }
  // The log's lines, each with the drawer's name cut to "<drawer>".
  Lines Events() const {
    Lines lines;
    for (std::string line : log.events) {
      if (line.starts_with(way.logName)) line = "<drawer>" + line.substr(way.logName.size());
      lines.push_back(line);
    }
    return lines;
  }
  // Whether the watch holds something of the way open: the COM line, the OPOS device claimed or
  // enabled.
  bool HoldsTheWay() {
    if (way.drawerKind.starts_with("SERIELL")) return serial->IsOpen();
    if (way.drawerKind.starts_with("OPOS")) {
      return oposControls.back()->IsClaimed() || oposControls.back()->IsEnabled();
    }
    return false;
  }
  // The requests that went to the drawer so far, answered or not.
  size_t Requests() {
    if (way.drawerKind.starts_with("N")) {
      const auto kicks =
          std::count_if(network->bytesReceived.begin(), network->bytesReceived.end(),
                        [](const std::string& bytes) { return bytes != kStatusRequest; });
      return network->attempts.size() - static_cast<size_t>(kicks);
    }
    if (way.drawerKind.starts_with("SERIELL")) {
      size_t count = 0;
      for (size_t at = serial->Written().find(kStatusRequest); at != std::string::npos;
           at = serial->Written().find(kStatusRequest, at + 1)) {
        ++count;
      }
      return count;
    }
    size_t count = 0;
    for (const FakeCashDrawerControl* control : oposControls)
      count += static_cast<size_t>(
          std::count(control->calls.begin(), control->calls.end(), "DrawerOpened"));
    return count;
  }

  // The drawer thread's message loop until count more requests have gone.
  void WatchRequests(size_t count) {
    const size_t until = Requests() + count;
    for (int i = 0; i < 1000 && Requests() < until; ++i) Watch(100);
    ASSERT_EQ(Requests(), until);
  }

  const Way& way;
};

// Seen open a second after the kick (not before: the drawer needs time to spring open), closed
// some seconds later: one line for each, the seconds counted from the opening, nothing for the
// requests in between; then the way is let go of and no request goes any more.
TEST(DrawerWatch, ADrawerOpenedAndClosedIsSeenOpenAndThenClosed) {
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    Watched d(way);
    d.OpenDrawer();
    EXPECT_TRUE(d.HoldsTheWay() || way.drawerKind.starts_with("N"));
    d.Watch(999);
    EXPECT_EQ(d.Requests(), 0u);
    d.Watch(1);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open"}));
    d.Watch(4500);
    d.SetDrawer(false);
    d.Watch(1000);
    EXPECT_EQ(d.Events(),
              (Lines{"<drawer> opened", "<drawer> is open", "<drawer> closed after 6 seconds"}));
    EXPECT_EQ(d.Requests(), 6u);
    EXPECT_FALSE(d.HoldsTheWay());
    d.Watch(10000);
    EXPECT_EQ(d.Requests(), 6u);
    if (way.drawerKind.starts_with("OPOS")) {
      EXPECT_TRUE(d.oposControls.back()->IsOpen()) << "open between openings, as before";
    }
    if (way.drawerKind.starts_with("N")) {
      EXPECT_EQ(d.network->attempts.size(), 7u) << "a connection of its own for each request";
    }
  }
}

// A drawer left open is watched for ten minutes, then no more: its state is unknown from then on,
// said once, and the way is let go of.
TEST(DrawerWatch, ADrawerNeverClosedIsWatchedForTenMinutes) {
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    Watched d(way);
    d.OpenDrawer(0);
    d.Watch(599999);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open"}));
    EXPECT_TRUE(d.HoldsTheWay() || way.drawerKind.starts_with("N"));
    d.Watch(1);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open",
                                 "<drawer> state unknown: still open after 600 seconds, no longer "
                                 "watched"}));
    EXPECT_EQ(d.Requests(), 600u);
    EXPECT_FALSE(d.HoldsTheWay());
    d.Watch(5000);
    EXPECT_EQ(d.Requests(), 600u);
  }
}

// A way that stops answering ends the watch after three requests in a row without an answer, with
// the last one's reason, once; a request answered in between starts the count anew.
TEST(DrawerWatch, AWayThatStopsAnsweringEndsTheWatchAfterThreeRequests) {
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    Watched d(way);
    d.OpenDrawer();
    d.WatchRequests(1);
    d.SetDrawer(std::nullopt);
    d.WatchRequests(2);
    d.SetDrawer(true);
    d.WatchRequests(1);
    d.SetDrawer(std::nullopt);
    d.WatchRequests(2);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open"}));
    d.WatchRequests(1);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open",
                                 "<drawer> state unknown: no answer to 3 status requests: " +
                                     way.whyNoAnswer}));
    EXPECT_FALSE(d.HoldsTheWay());
    const size_t asked = d.Requests();
    d.Watch(10000);
    EXPECT_EQ(d.Requests(), asked);
  }
}

// A new opening ends the watch before it and starts its own, the seconds counted from it. The
// COM port's line kept open takes the new kick as it is, and the OPOS device kept enabled opens
// its drawer without a new claim.
TEST(DrawerWatch, ANewOpeningWhileWatchingStartsANewWatch) {
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    Watched d(way);
    d.OpenDrawer();
    d.Watch(1500);
    d.OpenDrawer();
    d.Watch(999);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open", "<drawer> opened"}));
    d.Watch(1);
    d.SetDrawer(false);
    d.Watch(2000);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open", "<drawer> opened",
                                 "<drawer> is open", "<drawer> closed after 2 seconds"}));
    EXPECT_EQ(d.Requests(), 3u) << "the old watch's requests end with the new opening";
    if (way.drawerKind.starts_with("SERIELL")) {
      const std::string kick = ReceiptPrinterDrawer::KickBytes(ParseDrawerChoice(way.drawerKind));
      EXPECT_EQ(d.serial->WrittenPerOpening(),
                Lines{kick + kStatusRequest + kick + kStatusRequest + kStatusRequest});
      EXPECT_FALSE(d.serial->IsOpen());
    }
    if (way.drawerKind.starts_with("OPOS")) {
      const Lines& calls = d.oposControls.back()->calls;
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "ClaimDevice(1000)"), 1);
      EXPECT_EQ(d.oposControls.back()->drawersOpened, 2);
      EXPECT_FALSE(d.HoldsTheWay());
    }
  }
}

// The program's end stops the watch and lets go of the way; nothing more is logged of it.
TEST(DrawerWatch, TheProgramsEndStopsTheWatch) {
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    Watched d(way);
    Lines oposCalls;  // outlive the control, which letting go destroys
    d.OpenDrawer();
    for (FakeCashDrawerControl* control : d.oposControls) {
      control->script = [&oposCalls](const std::string& call) -> std::optional<int32_t> {
        oposCalls.push_back(call);
        return std::nullopt;
      };
    }
    d.Watch(1000);
    d.work.thread.held = true;
    bool ended = false;
    d.drawer.End([&] { ended = true; });
    ASSERT_TRUE(d.work.thread.RunNext());  // letting go
    EXPECT_EQ(d.work.thread.timers.RunningCount(), 0);
    if (way.drawerKind.starts_with("SERIELL")) {
      EXPECT_FALSE(d.serial->IsOpen());
    }
    if (way.drawerKind.starts_with("OPOS")) {
      EXPECT_EQ(Lines(oposCalls.end() - 3, oposCalls.end()),
                (Lines{"DeviceEnabled=false", "ReleaseDevice", "Close"}));
    }
    d.work.thread.RunAll();
    d.pump.RunFor(0);
    EXPECT_TRUE(ended);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open"}));
  }
}

// Left open longer than Larm= seconds: one warning, however long it stays open, and its closing
// says how long it was open in all; with Larm=0, or closed in time, no warning.
TEST(DrawerWatch, ADrawerLeftOpenWarnsOnceAndSaysWhenItIsClosed) {
  const struct {
    uint32_t alarmSeconds;
    uint64_t closedAtMs;
    Lines events;
  } cases[] = {
      {10,
       30500,
       {"<drawer> opened", "<drawer> is open", "<drawer> left open for 10 seconds",
        "<drawer> closed, open for 31 seconds in all"}},
      {0, 30500, {"<drawer> opened", "<drawer> is open", "<drawer> closed after 31 seconds"}},
      {60, 30500, {"<drawer> opened", "<drawer> is open", "<drawer> closed after 31 seconds"}},
      {1,
       4500,
       {"<drawer> opened", "<drawer> is open", "<drawer> left open for 1 seconds",
        "<drawer> closed, open for 5 seconds in all"}},
  };
  const Way way = Ways()[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alarmSeconds);
    Watched d(way);
    d.OpenDrawer(c.alarmSeconds);
    d.Watch(c.closedAtMs);
    d.SetDrawer(false);
    d.Watch(2000);
    EXPECT_EQ(d.Events(), c.events);
  }
}

// Which level of pin 3 means open is the drawer field's: the status byte read with it, and
// anything that is no status byte (its fixed bits wrong, or not one byte) is no answer.
TEST(DrawerWatch, TheStatusByteIsReadWithTheChosenLevel) {
  using enum DrawerAnswer::State;
  using enum DrawerOpenLevel;
  const struct {
    std::string answer;
    DrawerOpenLevel level;
    DrawerAnswer::State state;
  } cases[] = {
      {"\x16", kHigh, kOpen},
      {"\x12", kHigh, kClosed},
      {"\x16", kLow, kClosed},
      {"\x12", kLow, kOpen},
      {"\x7E", kHigh, kOpen},
      {"\x7A", kLow, kOpen},  // offline, waiting, feed button
      {"\x13", kHigh, kNone},
      {"\x96", kHigh, kNone},  // bit 0 or 7 set
      {"\x14", kHigh, kNone},
      {"\x06", kHigh, kNone},  // bit 1 or 4 clear
      {std::string(1, '\0'), kHigh, kNone},
      {"", kHigh, kNone},
      {"\x16\x16", kHigh, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answer) + (c.level == kLow ? " low" : " high"));
    const DrawerAnswer answer = ReceiptPrinterDrawer::ReadStatus(c.answer, c.level);
    EXPECT_EQ(answer.state, c.state);
    EXPECT_EQ(answer.why.empty(), c.state != kNone);
  }
  EXPECT_EQ(ReceiptPrinterDrawer::ReadStatus("\x96", kHigh).why,
            "the answer 0x96 is no status byte");

  // The field's option reaches the watch, on both printer kinds that can be asked.
  for (Way way : {Ways()[0], Ways()[1]}) {
    SCOPED_TRACE(way.name);
    const size_t colon = way.drawerKind.find(':');
    way.drawerKind.insert(colon, "/OPPEN=L\xC5G");
    Watched d(way);
    d.OpenDrawer();
    d.SetDrawer(false);  // pin 3 low
    d.Watch(1000);
    EXPECT_EQ(d.Events(), (Lines{"<drawer> opened", "<drawer> is open"}));
  }
}

// An OPOS control that faults while the drawer is watched is never called again: the requests
// that follow count as unanswered, and the watch ends as for a way that stopped answering.
TEST(DrawerWatch, AnOposControlThatFaultsIsNotAskedAgain) {
  const Way way = Ways()[2];
  // A control that faulted is never destroyed by its owner, as a real one's code is never called
  // again: the test does it once the drawers are gone.
  std::unique_ptr<FakeCashDrawerControl> faulted;
  Watched d(way);
  d.OpenDrawer();
  d.Watch(1000);
  FakeCashDrawerControl& control = *d.oposControls.back();
  control.script = [](const std::string& call) -> std::optional<int32_t> {
    if (call == "DrawerOpened") throw VendorFault("DrawerOpened", 0xC0000005, 0x10001000);
    return std::nullopt;
  };
  d.Watch(3000);
  const Lines events = d.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(
      events[2].starts_with("<drawer> state unknown: no answer to 3 status requests: "
                            "DrawerOpened: DrawerOpened"))
      << events[2];
  EXPECT_EQ(std::count(control.calls.begin(), control.calls.end(), "DrawerOpened"), 2)
      << "one answered, one that faulted";
  ASSERT_TRUE(control.Faulted());
  faulted.reset(&control);
}

// The kinds that cannot tell their drawer's state are not watched: no timer, no request.
TEST(DrawerWatch, KindsThatCannotTellAreNotWatched) {
  DrawerDevices d;
  d.drawer.SettingsRead();
  d.spooler->printers = {"Kvitto"};
  for (const char* kind : {"SKRIVARE:Kvitto", "SHARPUPV5500D1"}) {
    SCOPED_TRACE(kind);
    d.settings.drawerKind = kind;
    d.drawer.OpenCashDrawer();
    d.pump.RunFor(0);
    EXPECT_EQ(d.work.thread.timers.RunningCount(), 0);
  }
  d.work.thread.pump.RunFor(5000);
  EXPECT_EQ(d.spooler->jobs.size(), 1u);
  EXPECT_EQ(d.log.events, (Lines{"Drawer on printer \"Kvitto\" opened", "Sharp drawer 1 opened"}));
}

}  // namespace
}  // namespace kelvo
