#include "drawer/DrawerOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/FakeBackgroundWork.h"
#include "tests/support/FakeCashDrawerControl.h"
#include "tests/support/FakeDrawerLibrary.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeNetworkSender.h"
#include "tests/support/FakePlatformInfo.h"
#include "tests/support/FakePortDevice.h"
#include "tests/support/FakePortOutput.h"
#include "tests/support/FakePrinterSpooler.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/FakeSerialDevice.h"
#include "tests/support/FakeServiceControl.h"
#include "tests/support/FakeSystemLog.h"
#include "tests/support/FakeTimerHost.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

// The calls of a log, the port driver's device handle left out of its requests: which number the
// device has does not matter, only that the pulses use it.
Calls LoggedCalls(const FakeSystemLog& log) {
  Calls calls;
  for (const std::string& call : log.Calls()) {
    calls.push_back(call.starts_with("DeviceIoControl(")
                        ? "DeviceIoControl(" + call.substr(call.find(", ") + 2)
                        : call);
  }
  return calls;
}

// Only the port writes and drawer library calls of a log, in order.
Calls DrawerCalls(const FakeSystemLog& log) {
  Calls calls;
  for (const std::string& call : LoggedCalls(log)) {
    if (call.starts_with("DeviceIoControl") || call.starts_with("out") ||
        call.starts_with("OpenDrawer")) {
      calls.push_back(call);
    }
  }
  return calls;
}

bool IsDeletion(const std::string& call) {
  return call.starts_with("DeleteService(") && call.ends_with("-> true");
}

const std::string kWriteByte1 =
    "DeviceIoControl(0x80FF0008, B8 04 00 00 00 00 00 00 01 00 00 00, 0) -> true";
const std::string kWriteByte0 =
    "DeviceIoControl(0x80FF0008, B8 04 00 00 00 00 00 00 00 00 00 00, 0) -> true";
const std::string kWriteWord12 =
    "DeviceIoControl(0x80FF0008, B8 04 00 00 01 00 00 00 0C 00 00 00, 0) -> true";

class DrawerOpenerTest : public ::testing::Test {
 protected:
  // The tick counter starts just before its wrap, so the 200 ms wait spans it.
  FakeMessagePump pump{0xFFFFFF80};
  FakeSystemLog log{&pump};
  FakePlatformInfo platform;
  FakeProcessInfo process;
  FakeServiceControl services{log};
  FakePortDevice device{log};
  FakePortOutput output{log};
  FakeDrawerLibrary library{log};
  FakeTimerHost timers{pump};
  FakeBackgroundWork work{pump};
  FakePrinterSpooler spooler;
  FakeNetworkSender network;
  FakeSerialDevice serial{pump};
  std::vector<FakeCashDrawerControl*> oposControls;
  ReceiptPrinterDrawer printers{work, spooler, network, serial};
  OposCashDrawer opos{work, [this] {
                        auto control = std::make_unique<FakeCashDrawerControl>();
                        oposControls.push_back(control.get());
                        return control;
                      }};
  PortAccess portAccess{platform, process, services, device, output};
  SettingsFields settings;
  DrawerOpener drawer{settings, timers, portAccess, work, library, printers, opos};

  // Opens the drawer and runs the messages until the opening has ended; returns when that was.
  uint64_t Open() {
    bool done = false;
    drawer.OpenCashDrawer([&] { done = true; });
    while (!done) pump.RunFor(1);
    return pump.Now();
  }

  // The module in its Driver state, with the driver's service running, and a clean log.
  void StartDriver() {
    device.openErrors = {2};
    portAccess.StartUp();
    ASSERT_TRUE(portAccess.PortAccessReady());
    log.Clear();
  }
};

TEST_F(DrawerOpenerTest, TheKindIsTheWholeTextOfTheDrawerBoxCaseSensitive) {
  platform.platformId = 1;  // direct port output keeps the calls short
  portAccess.StartUp();
  const struct {
    const char* kind;
    Calls calls;
  } cases[] = {
      {"OLIVETTI", {"out8(0x4B8, 0x1)", "out8(0x4B8, 0x0)"}},
      {"OLIVETTIVX", {"out16(0x4B8, 0xC)", "out8(0x4B8, 0x1)"}},
      {"SHARPUPV5500D1", {"OpenDrawer(1)"}},
      {"SHARPUPV5500D2", {"OpenDrawer(2)"}},
      {"Anv\xE4nds ej", {}},
      {"", {}},
      {"olivetti", {}},
      {"OLIVETTI ", {}},
      {" OLIVETTI", {}},
      {"OLIVETTIV", {}},
      {"SHARPUPV5500D3", {}},
      {"sharpupv5500d1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    log.Clear();
    settings.drawerKind = c.kind;
    Open();
    EXPECT_EQ(log.Calls(), c.calls);
  }
}

TEST_F(DrawerOpenerTest, TheKindIsReadAtEveryRequest) {
  StartDriver();
  settings.drawerKind = "SHARPUPV5500D1";
  Open();
  settings.drawerKind = "OLIVETTI";
  Open();
  settings.drawerKind = "SHARPUPV5500D2";
  Open();
  EXPECT_EQ(DrawerCalls(log), (Calls{"OpenDrawer(1)", kWriteByte1, kWriteByte0, "OpenDrawer(2)"}));
}

TEST_F(DrawerOpenerTest, APulseWritesWaitsAtLeast200MsWritesAgainAndUnloadsTheDriver) {
  StartDriver();
  settings.drawerKind = "OLIVETTIVX";
  // The wait holds nothing: the call returns at once, other messages run during the pulse, and
  // the opening ends with the second write.
  bool done = false;
  drawer.OpenCashDrawer([&] { done = true; });
  EXPECT_EQ(pump.Now(), 0u);
  EXPECT_EQ(DrawerCalls(log), (Calls{kWriteWord12}));
  bool other = false;
  pump.PostAt(50, [&] { other = true; });
  pump.RunFor(199);
  EXPECT_TRUE(other);
  EXPECT_FALSE(done);
  pump.RunFor(1);
  EXPECT_TRUE(done);

  EXPECT_EQ(DrawerCalls(log), (Calls{kWriteWord12, kWriteByte1}));
  ASSERT_EQ(device.Requests().size(), 2u);
  EXPECT_EQ(device.Requests()[1].atMs - device.Requests()[0].atMs, 200u);
  // The driver's service is stopped and removed after the last write; the device stays open.
  const Calls calls = LoggedCalls(log);
  const auto deletion = std::find_if(calls.begin(), calls.end(), IsDeletion);
  EXPECT_EQ(std::count(calls.begin(), deletion, kWriteByte1), 1);
  EXPECT_TRUE(services.Services().empty());
  EXPECT_TRUE(services.OpenHandles().empty());
  EXPECT_TRUE(portAccess.PortAccessReady());
}

TEST_F(DrawerOpenerTest, LaterPulsesWriteOnTheSameHandleAndTouchNoService) {
  StartDriver();
  settings.drawerKind = "OLIVETTI";
  Open();
  log.Clear();
  Open();

  EXPECT_EQ(DrawerCalls(log), (Calls{kWriteByte1, kWriteByte0}));
  ASSERT_EQ(device.Requests().size(), 4u);
  for (const FakePortDevice::Request& request : device.Requests()) {
    EXPECT_EQ(request.device, portAccess.PortDriverHandle());
  }
  // The first pulse removed the program's own service; there is nothing left for later ones.
  const Calls calls = LoggedCalls(log);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.starts_with("Open"); }),
            0);
  EXPECT_TRUE(services.Services().empty());
  EXPECT_TRUE(services.OpenHandles().empty());
  EXPECT_TRUE(portAccess.PortAccessReady());
}

TEST_F(DrawerOpenerTest, WithThePortModuleNotReadyAPulseDoesNothing) {
  device.openErrors = {2};
  services.Fail(FakeServiceControl::Step::kStart, 1114);
  portAccess.StartUp();
  log.Clear();
  for (const char* kind : {"OLIVETTI", "OLIVETTIVX"}) {
    settings.drawerKind = kind;
    EXPECT_EQ(Open(), 0u) << "ended at once";
  }
  EXPECT_TRUE(log.Calls().empty());
}

// Without a timer for its end, a pulse ends at once: the solenoid never stays on.
TEST_F(DrawerOpenerTest, WithoutATimerThePulseEndsAtOnce) {
  NoTimerLeft noTimer;
  DrawerOpener drawerWithoutTimers{settings, noTimer, portAccess, work, library, printers, opos};
  StartDriver();
  settings.drawerKind = "OLIVETTI";
  bool done = false;
  EXPECT_NO_THROW(drawerWithoutTimers.OpenCashDrawer([&] { done = true; }));
  EXPECT_TRUE(done);
  EXPECT_EQ(DrawerCalls(log), (Calls{kWriteByte1, kWriteByte0}));
}

// The library is called on the background work's thread; the opening ends when the call has come
// back, however long the library holds it, and the program's thread waits for none of it.
TEST_F(DrawerOpenerTest, TheLibrarysCallRunsInTheBackgroundAndEndsTheOpeningWhenItComesBack) {
  work.jobMs = 200;
  settings.drawerKind = "SHARPUPV5500D2";
  bool done = false;
  drawer.OpenCashDrawer([&] { done = true; });
  EXPECT_EQ(pump.Now(), 0u);
  pump.RunFor(199);
  EXPECT_EQ(work.jobsRun, 1);
  EXPECT_EQ(DrawerCalls(log), (Calls{"OpenDrawer(2)"}));
  EXPECT_FALSE(done);
  pump.RunFor(1);
  EXPECT_TRUE(done);
}

// The receipt printer and OPOS kinds: each opening goes to its device, off the program's thread,
// and its outcome is logged with the reason a drawer did not open; nothing is ever raised.
TEST(DrawerOpenerKinds, PrintersAndOposDrawersOpenAndSayWhyNot) {
  FakeMessagePump pump;
  FakeSystemLog system{&pump};
  FakePlatformInfo platform;
  FakeProcessInfo process;
  FakeServiceControl services{system};
  FakePortDevice device{system};
  FakePortOutput output{system};
  FakeDrawerLibrary library{system};
  FakeTimerHost timers{pump};
  FakeBackgroundWork work{pump};
  work.jobMs = 30;
  FakePrinterSpooler spooler;
  spooler.printers = {"Kvitto"};
  FakeNetworkSender network;
  network.listening = {"10.0.0.5:9100"};
  FakeSerialDevice serial{pump};
  FakeCashDrawerControl::Script oposScript;
  ReceiptPrinterDrawer printers{work, spooler, network, serial};
  OposCashDrawer opos{work, [&] {
                        auto control = std::make_unique<FakeCashDrawerControl>();
                        control->script = oposScript;
                        return control;
                      }};
  PortAccess portAccess{platform, process, services, device, output};
  SettingsFields settings;
  RecordingLog log;
  DrawerOpener drawer{settings, timers, portAccess, work, library, printers, opos, log};
  const auto open = [&](const std::string& kind) {
    settings.drawerKind = kind;
    bool done = false;
    EXPECT_NO_THROW(drawer.OpenCashDrawer([&] { done = true; }));
    EXPECT_FALSE(done) << "waits for the background work: " << kind;
    while (!done) pump.RunFor(1);
  };
  open("SKRIVARE:Kvitto");
  open("SKRIVARE:Borta");
  open("N\xC4TSKRIVARE:10.0.0.5");
  open("N\xC4TSKRIVARE:10.0.0.6:9100");
  open("SERIELL:COM2");
  open("OPOS:Kassa");
  oposScript = [](const std::string& call) -> std::optional<int32_t> {
    if (call.starts_with("ClaimDevice")) return 102;
    return std::nullopt;
  };
  bool letGo = false;
  drawer.LetGo([&] { letGo = true; });
  while (!letGo) pump.RunFor(1);
  open("OPOS:Kassa");
  EXPECT_EQ(log.events,
            (std::vector<std::string>{
                "Drawer on printer \"Kvitto\" opened",
                "Drawer on printer \"Borta\" not opened: OpenPrinter: Error 1801: The printer "
                "name is invalid.",
                "Drawer on network printer 10.0.0.5:9100 opened",
                "Drawer on network printer 10.0.0.6:9100 not opened: connecting to "
                "10.0.0.6:9100: Error 10061: the connection was refused",
                "Drawer on COM2 opened", "OPOS drawer \"Kassa\" opened",
                "OPOS drawer \"Kassa\" not opened: claimed by another program"}));
  letGo = false;
  drawer.LetGo([&] { letGo = true; });
  while (!letGo) pump.RunFor(1);
}

TEST_F(DrawerOpenerTest, AMissingDrawerLibraryOpensNothingAndRaisesNothing) {
  library.present = false;
  settings.drawerKind = "SHARPUPV5500D2";
  EXPECT_NO_THROW(Open());
  EXPECT_TRUE(log.Calls().empty());
}

}  // namespace
}  // namespace kelvo
