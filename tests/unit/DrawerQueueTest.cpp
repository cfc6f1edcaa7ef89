#include "server/DrawerQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramEnd.h"
#include "drawer/Drawers.h"
#include "platform/KelvoError.h"
#include "platform/VendorFault.h"
#include "tests/support/DrawerDevices.h"
#include "tests/support/FakeWorker.h"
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

const std::string kWriteByte1 =
    "DeviceIoControl(0x80FF0008, B8 04 00 00 00 00 00 00 01 00 00 00, 0) -> true";
const std::string kWriteByte0 =
    "DeviceIoControl(0x80FF0008, B8 04 00 00 00 00 00 00 00 00 00 00, 0) -> true";
const std::string kWriteWord12 =
    "DeviceIoControl(0x80FF0008, B8 04 00 00 01 00 00 00 0C 00 00 00, 0) -> true";

class DrawerQueueTest : public ::testing::Test, protected DrawerDevices {
 protected:
  DrawerQueueTest() { drawer.SettingsRead(); }

  // Asks for the drawer and lets the drawer thread do what it was given.
  void Open() {
    drawer.OpenCashDrawer();
    pump.RunFor(1000);
  }

  // The module in its Driver state, with the installer's service started, and a clean log.
  void StartDriver() {
    services.AddService("zlportio", false);
    device.openErrors = {2};
    portAccess.StartUp();
    ASSERT_TRUE(portAccess.PortAccessReady());
    system.Clear();
  }
};

TEST_F(DrawerQueueTest, TheKindIsTheWholeTextOfTheDrawerBoxCaseSensitive) {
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
    system.Clear();
    settings.drawerKind = c.kind;
    Open();
    EXPECT_EQ(system.Calls(), c.calls);
  }
}

// The kind is the field's at the moment of the request: it goes to the drawer thread as a value,
// so a change of the field before the thread gets to it changes nothing.
TEST_F(DrawerQueueTest, TheKindIsReadAtEveryRequest) {
  StartDriver();
  settings.drawerKind = "SHARPUPV5500D1";
  drawer.OpenCashDrawer();
  settings.drawerKind = "OLIVETTI";
  drawer.OpenCashDrawer();
  settings.drawerKind = "SHARPUPV5500D2";
  drawer.OpenCashDrawer();
  settings.drawerKind = "Anv\xE4nds ej";
  pump.RunFor(1000);
  EXPECT_EQ(DrawerCalls(system),
            (Calls{"OpenDrawer(1)", kWriteByte1, kWriteByte0, "OpenDrawer(2)"}));
}

// The pulse's two writes are one job of the drawer thread, timed on that thread's clock: the
// window's thread is not held meanwhile, and however long it is held itself (a long message), the
// pulse stays 200 ms. The driver's service is the installer's: no pulse touches it.
TEST_F(DrawerQueueTest, APulseIsTwoWrites200MsApartOnTheDrawerThreadWhateverTheWindowDoes) {
  StartDriver();
  settings.drawerKind = "OLIVETTIVX";
  pump.PostAt(0, [this] { pump.Elapse(1500); });  // the window's thread busy for 1.5 s
  drawer.OpenCashDrawer();
  EXPECT_TRUE(DrawerCalls(system).empty()) << "the window's thread writes nothing itself";
  pump.RunFor(2000);

  EXPECT_EQ(DrawerCalls(system), (Calls{kWriteWord12, kWriteByte1}));
  EXPECT_EQ(work.thread.jobsRun, 1);
  ASSERT_EQ(device.Requests().size(), 2u);
  EXPECT_EQ(device.Requests()[1].atMs - device.Requests()[0].atMs, 200u);
  EXPECT_EQ(LoggedCalls(system), (Calls{kWriteWord12, kWriteByte1}));
  EXPECT_EQ(services.Services(), (std::map<std::string, bool>{{"zlportio", true}}));
  EXPECT_TRUE(portAccess.PortAccessReady());
  EXPECT_EQ(log.events, (Calls{"OLIVETTIVX drawer opened"}));
}

TEST_F(DrawerQueueTest, LaterPulsesWriteOnTheSameHandleAndTouchNoService) {
  StartDriver();
  settings.drawerKind = "OLIVETTI";
  Open();
  system.Clear();
  Open();

  EXPECT_EQ(DrawerCalls(system), (Calls{kWriteByte1, kWriteByte0}));
  ASSERT_EQ(device.Requests().size(), 4u);
  for (const FakePortDevice::Request& request : device.Requests()) {
    EXPECT_EQ(request.device, portAccess.PortDriverHandle());
  }
  const Calls calls = LoggedCalls(system);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.starts_with("Open"); }),
            0);
  EXPECT_EQ(services.Services(), (std::map<std::string, bool>{{"zlportio", true}}));
  EXPECT_TRUE(services.OpenHandles().empty());
  EXPECT_TRUE(portAccess.PortAccessReady());
}

TEST_F(DrawerQueueTest, WithThePortModuleNotReadyAPulseDoesNothing) {
  device.openErrors = {2};
  services.Fail(FakeServiceControl::Step::kStart, 1114);
  portAccess.StartUp();
  system.Clear();
  for (const char* kind : {"OLIVETTI", "OLIVETTIVX"}) {
    settings.drawerKind = kind;
    drawer.OpenCashDrawer();
  }
  pump.RunFor(0);
  EXPECT_EQ(work.thread.pump.Now(), 0u) << "no wait either";
  EXPECT_TRUE(system.Calls().empty());
}

// The library is called on the drawer thread, and however long it holds the call, the window's
// thread waits for none of it.
TEST_F(DrawerQueueTest, TheLibrarysCallRunsOnTheDrawerThread) {
  work.thread.jobMs = 200;
  settings.drawerKind = "SHARPUPV5500D2";
  drawer.OpenCashDrawer();
  EXPECT_TRUE(DrawerCalls(system).empty());
  EXPECT_EQ(pump.Now(), 0u);
  pump.RunFor(1);
  EXPECT_EQ(work.thread.jobsRun, 1);
  EXPECT_EQ(DrawerCalls(system), (Calls{"OpenDrawer(2)"}));
}

// The receipt printer and OPOS kinds: each opening goes to its device on the drawer thread, and
// its outcome is logged with the reason a drawer did not open; nothing is ever raised.
TEST_F(DrawerQueueTest, PrintersAndOposDrawersOpenAndSayWhyNot) {
  work.thread.jobMs = 30;
  spooler->printers = {"Kvitto"};
  network->devices["10.0.0.5"] = FakeNetworkConnector::Device::kPrinter;
  const auto open = [&](const std::string& kind) {
    settings.drawerKind = kind;
    EXPECT_NO_THROW(drawer.OpenCashDrawer());
    pump.RunFor(100);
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
  // The control is let go of (as at the end); the next opening makes a new one.
  work.Run("letting go", [](Drawers& drawers) { drawers.LetGo(); });
  open("OPOS:Kassa");
  EXPECT_EQ(log.events,
            (Calls{"Drawer on printer \"Kvitto\" opened",
                   "Drawer on printer \"Borta\" not opened: OpenPrinter: Error 1801: The printer "
                   "name is invalid.",
                   "Drawer on network printer 10.0.0.5:9100 opened",
                   "Drawer on network printer 10.0.0.6:9100 not opened: connecting to "
                   "10.0.0.6:9100: Error 10061: the connection was refused",
                   "Drawer on COM2 opened", "OPOS drawer \"Kassa\" opened",
                   "OPOS drawer \"Kassa\" not opened: claimed by another program"}));
}

// A network printer at an IPv6 address: in brackets it opens, and the log writes it so; without
// them the text is no drawer kind, and the log says how to write it.
TEST_F(DrawerQueueTest, AnIpv6PrinterIsWrittenInBrackets) {
  network->devices["fd00::12"] = FakeNetworkConnector::Device::kPrinter;
  for (const char* kind : {"N\xC4TSKRIVARE:[fd00::12]", "N\xC4TSKRIVARE:[fd00::12]:50",
                           "N\xC4TSKRIVARE:fd00::12:50"}) {
    settings.drawerKind = kind;
    Open();
  }
  EXPECT_EQ(log.events,
            (Calls{"Drawer on network printer [fd00::12]:9100 opened",
                   "Drawer on network printer [fd00::12]:50 opened",
                   "Drawer not opened: \"N\xC4TSKRIVARE:fd00::12:50\" is no drawer kind: an IPv6 "
                   "address goes in brackets, as in N\xC4TSKRIVARE:[fd00::12] or "
                   "N\xC4TSKRIVARE:[fd00::12]:9100"}));
  // The kicks among the connections: the watch after each opening asks the printer on its own
  // connections too.
  const std::string statusRequest{'\x10', '\x04', '\x01'};
  ASSERT_EQ(network->bytesReceived.size(), network->attempts.size());
  std::vector<uint16_t> kickPorts;
  for (size_t i = 0; i < network->attempts.size(); ++i) {
    if (network->bytesReceived[i] != statusRequest) kickPorts.push_back(network->attempts[i].port);
  }
  EXPECT_EQ(kickPorts, (std::vector<uint16_t>{9100, 50}));
  EXPECT_EQ(network->attempts[0].address, "fd00::12");
}

// A drawer thread that cannot be started (no thread left) fails that opening, logged and never
// shown; the next request opens the drawer.
TEST_F(DrawerQueueTest, AnOpeningThatCannotStartIsLoggedAndTheNextOneOpens) {
  settings.drawerKind = "SHARPUPV5500D1";
  work.thread.refuseRuns = 1;
  EXPECT_NO_THROW(Open());
  Open();
  EXPECT_EQ(system.Calls(), Calls{"OpenDrawer(1)"});
  EXPECT_EQ(log.events, (Calls{"Drawer not opened: Starting a thread: Resource temporarily "
                               "unavailable",
                               "Sharp drawer 1 opened"}));
}

// A drawer thread that cannot be started fails the request it was wanted for, with one line: the
// port module's start-up, which a request gives the thread first when it has not had it, is part
// of that request, and no drawer is opened without it. The next request starts the module, then
// opens the drawer.
TEST_F(DrawerQueueTest, AThreadThatCannotStartFailsTheRequestWithOneLine) {
  platform.platformId = 1;  // direct port output
  settings.drawerKind = "OLIVETTI";
  work.thread.refuseRuns = 2;  // the program's start-up, then the first request
  drawer.StartUp();
  Open();
  Open();
  const std::string noThread = "Starting a thread: Resource temporarily unavailable";
  EXPECT_EQ(log.events, (Calls{"Port driver not started: " + noThread,
                               "Drawer not opened: " + noThread, "OLIVETTI drawer opened"}));
  EXPECT_EQ(system.Calls(), (Calls{"out8(0x4B8, 0x1)", "out8(0x4B8, 0x0)"}));
}

// A drawer thread that could not make its devices runs no job: the port module's start-up and
// each opening are logged as not done, with why, never passed over as if they had been.
TEST(DrawerQueueWithoutDevices, EachJobIsLoggedAsNotDoneWithWhy) {
  FakeMessagePump pump;
  RecordingLog log;
  SettingsFields settings;
  settings.drawerKind = "SHARPUPV5500D1";
  FakeWorker<Drawers> work(pump, [](MessagePump&, TimerHost&) -> std::unique_ptr<Drawers> {
    throw KelvoError("Starting COM: Error 8");
  });
  DrawerJobs jobs(work, log);
  DrawerQueue drawer(settings, jobs, log);
  drawer.SettingsRead();
  drawer.StartUp();
  drawer.OpenCashDrawer();
  pump.RunFor(0);
  const std::string why = " did not run: the devices could not be made: Starting COM: Error 8";
  EXPECT_EQ(log.events, (Calls{"Port driver not started: starting the port driver" + why,
                               "Drawer not opened: opening the drawer" + why}));
}

TEST_F(DrawerQueueTest, AMissingDrawerLibraryOpensNothingAndRaisesNothing) {
  library->present = false;
  settings.drawerKind = "SHARPUPV5500D2";
  EXPECT_NO_THROW(Open());
  EXPECT_TRUE(system.Calls().empty());
}

// Every way a drawer of each kind can fail to open, from the request to the drawer thread's end
// of the job: each is one line of the log, which names the drawer and says why, and nothing else
// is logged for it.
TEST(DrawerFailures, EachIsOneLineThatNamesTheDrawerAndTheReason) {
  using Device = FakeNetworkConnector::Device;
  using Script = FakeCashDrawerControl::Script;
  const auto answering = [](const std::string& failing, int32_t result) -> Script {
    return [failing, result](const std::string& call) -> std::optional<int32_t> {
      if (call.starts_with(failing)) return result;
      return std::nullopt;
    };
  };
  const std::string fault = VendorFault("OpenDrawer", 0xC0000005, 0x6E0C1977).what();
  const struct {
    const char* kind;
    std::function<void(DrawerDevices&)> failure;
    std::string line;
  } cases[] = {
      {"OLIVETTI",
       [](DrawerDevices& d) {
         d.platform.platformId = PlatformInfo::kPlatformNT;
         d.device.openErrors = {2};
         d.services.Fail(FakeServiceControl::Step::kStart, 1114);
       },
       "OLIVETTI drawer not opened: no port access (the port driver's service zlportio is not "
       "installed or did not start)"},
      {"OLIVETTIVX",
       [](DrawerDevices& d) {
         // The driver's device is not there, not even once the driver's service is started.
         d.platform.platformId = PlatformInfo::kPlatformNT;
         d.services.AddService("zlportio", false);
         d.device.openErrors = {2, 2};
       },
       "OLIVETTIVX drawer not opened: no port access (the port driver's service zlportio is not "
       "installed or did not start)"},
      {"OLIVETTI",
       [](DrawerDevices& d) {
         d.platform.platformId = PlatformInfo::kPlatformNT;
         d.device.controlErrors = {31};  // the driver refuses the write that starts the pulse
       },
       "OLIVETTI drawer not opened: the port driver refused the write: Error 31"},
      {"OLIVETTIVX",
       [](DrawerDevices& d) {
         d.platform.platformId = PlatformInfo::kPlatformNT;
         d.device.controlErrors = {0, 1};  // and the one that ends it
       },
       "OLIVETTIVX drawer not opened: ending the pulse: the port driver refused the write: Error "
       "1"},
      {"SHARPUPV5500D1", [](DrawerDevices& d) { d.library->present = false; },
       "Sharp drawer 1 not opened: the drawer library or its OpenDrawer is missing"},
      {"SHARPUPV5500D2", [&fault](DrawerDevices& d) { d.library->fault = fault; },
       "Sharp drawer 2 not opened: " + fault},
      {"SKRIVARE:Borta", [](DrawerDevices&) {},
       "Drawer on printer \"Borta\" not opened: OpenPrinter: Error 1801: The printer name is "
       "invalid."},
      {"SKRIVARE:Kvitto",
       [](DrawerDevices& d) {
         d.spooler->printers = {"Kvitto"};
         d.spooler->refusal = "StartDocPrinter: Error 1906: The printer has been deleted.";
       },
       "Drawer on printer \"Kvitto\" not opened: StartDocPrinter: Error 1906: The printer has "
       "been deleted."},
      {"N\xC4TSKRIVARE:kvito.butik.lan", [](DrawerDevices&) {},
       "Drawer on network printer kvito.butik.lan:9100 not opened: finding kvito.butik.lan: Error "
       "11001: No such host is known."},
      {"N\xC4TSKRIVARE:kvitto.butik.lan",
       [](DrawerDevices& d) {
         d.names->names["kvitto.butik.lan"] = {.addresses = {"10.0.0.5"},
                                               .answerAfterMs = FakeNameLookup::kNever};
       },
       "Drawer on network printer kvitto.butik.lan:9100 not opened: finding kvitto.butik.lan: no "
       "answer within 300 ms"},
      {"N\xC4TSKRIVARE:10.0.0.6", [](DrawerDevices&) {},
       "Drawer on network printer 10.0.0.6:9100 not opened: connecting to 10.0.0.6:9100: Error "
       "10061: the connection was refused"},
      {"N\xC4TSKRIVARE:kvitto.butik.lan:9101",
       [](DrawerDevices& d) {
         d.names->names["kvitto.butik.lan"] = {.addresses = {"fd00::12", "10.0.0.9"}};
         d.network->devices = {{"fd00::12", Device::kOff}, {"10.0.0.9", Device::kOff}};
       },
       "Drawer on network printer kvitto.butik.lan:9101 not opened: connecting to "
       "kvitto.butik.lan:9101: no answer within 300 ms"},
      {"N\xC4TSKRIVARE:[fd00::12]",
       [](DrawerDevices& d) { d.network->devices["fd00::12"] = Device::kTakesNoBytes; },
       "Drawer on network printer [fd00::12]:9100 not opened: sending to [fd00::12]:9100: Error "
       "10054: the connection was reset"},
      {"SERIELL:COM4", [](DrawerDevices& d) { d.serial->FailOpen(true); },
       "Drawer on COM4 not opened: Opening COM4: Error 2: The system cannot find the file "
       "specified."},
      {"SERIELL:COM3", [](DrawerDevices& d) { d.serial->FailLineSettings(true); },
       "Drawer on COM3 not opened: COM3 refused the line settings"},
      {"SERIELL:COM3", [](DrawerDevices& d) { d.serial->StallWrites(); },
       "Drawer on COM3 not opened: the printer on COM3 took 0 of 5 bytes"},
      {"OPOS:Kassa", [&](DrawerDevices& d) { d.oposScript = answering("Open(", 109); },
       "OPOS drawer \"Kassa\" not opened: Open answered 109 (no such device in the OPOS set-up)"},
      {"OPOS:Kassa", [&](DrawerDevices& d) { d.oposScript = answering("ClaimDevice", 102); },
       "OPOS drawer \"Kassa\" not opened: claimed by another program"},
      {"OPOS:Kassa", [&](DrawerDevices& d) { d.oposScript = answering("OpenDrawer", 111); },
       "OPOS drawer \"Kassa\" not opened: OpenDrawer answered 111 (the device failed)"},
      {"OPOS:Kassa",
       [](DrawerDevices& d) {
         d.oposScript = [](const std::string& call) -> std::optional<int32_t> {
           if (call == "OpenDrawer") throw KelvoError("OpenDrawer: Power off");
           return std::nullopt;
         };
       },
       "OPOS drawer \"Kassa\" not opened: OpenDrawer: Power off"},
      {"OPOS:Kassa",
       [](DrawerDevices& d) {
         d.oposScript = [](const std::string& call) -> std::optional<int32_t> {
           if (call == "OpenDrawer") throw VendorFault("OpenDrawer", 0xC0000005, 0x10001000);
           return std::nullopt;
         };
       },
       "OPOS drawer \"Kassa\" not opened: OpenDrawer avbr\xF6ts: fel 0xC0000005 i "
       "leverant\xF6rens kod p\xE5 adress 0x10001000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A control that faulted is never destroyed by its owner, as a real one's code is never
    // called again: the test does it once the drawers are gone.
    std::vector<std::unique_ptr<FakeCashDrawerControl>> faulted;
    {
      DrawerDevices d;
      d.platform.platformId = 1;  // direct port output, unless the case wants the driver
      c.failure(d);
      d.drawer.SettingsRead();
      d.drawer.StartUp();
      d.pump.RunFor(10);
      d.log.events.clear();
      d.settings.drawerKind = c.kind;
      d.drawer.OpenCashDrawer();
      d.pump.RunFor(1000);
      EXPECT_EQ(d.log.events, std::vector<std::string>{c.line});
      for (FakeCashDrawerControl* control : d.oposControls) {
        if (control->Faulted()) faulted.emplace_back(control);
      }
    }
  }
}

// Before the settings have been read the kind is not known: requests are kept, each opens once
// they have been.
TEST(DrawerQueueStart, RequestsBeforeTheSettingsAreReadAreKept) {
  DrawerDevices devices;
  devices.settings.drawerKind = "SHARPUPV5500D1";
  devices.drawer.OpenCashDrawer();
  devices.drawer.OpenCashDrawer();
  devices.pump.RunFor(100);
  EXPECT_TRUE(devices.system.Calls().empty());
  devices.drawer.SettingsRead();
  devices.pump.RunFor(100);
  EXPECT_EQ(devices.system.Calls(), (Calls{"OpenDrawer(1)", "OpenDrawer(1)"}));
}

// At the program's end the openings asked for before still run (a pulse always ends with its
// second write), later requests are logged as not opened, the OPOS drawer is let go of, and the
// thread ends after all of it.
TEST_F(DrawerQueueTest, TheEndFinishesThePulsesAskedForAndOpensNoneAfterwards) {
  platform.platformId = 1;
  portAccess.StartUp();
  work.thread.held = true;
  Calls oposCalls;  // outlive the control, which letting go destroys
  oposScript = [&oposCalls](const std::string& call) -> std::optional<int32_t> {
    oposCalls.push_back(call);
    return std::nullopt;
  };
  settings.drawerKind = "OPOS:Kassa";
  drawer.OpenCashDrawer();
  settings.drawerKind = "OLIVETTI";
  drawer.OpenCashDrawer();
  bool ended = false;
  drawer.End([&] { ended = true; });
  drawer.OpenCashDrawer();
  EXPECT_EQ(work.thread.Busy(), "opening the drawer") << "the first opening counts as in progress";
  work.thread.RunAll();
  pump.RunFor(0);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(work.thread.Ended());
  EXPECT_EQ(system.Calls(), (Calls{"out8(0x4B8, 0x1)", "out8(0x4B8, 0x0)"}));
  ASSERT_EQ(oposControls.size(), 1u);
  EXPECT_EQ(oposCalls.back(), "Close") << "let go of";
  EXPECT_EQ(log.events, (Calls{"Drawer not opened: the program is ending",
                               "OPOS drawer \"Kassa\" opened", "OLIVETTI drawer opened"}));
}

// The port module's start-up (the installer's service started, the device opened) runs on the
// drawer thread, never on the window's thread, whether the thread ends at the program's end or
// stays stuck in a job; the service is never stopped or removed at the end.
TEST_F(DrawerQueueTest, OnlyTheDrawerThreadTouchesThePortModule) {
  for (const bool stuck : {false, true}) {
    SCOPED_TRACE(stuck ? "stuck" : "ends");
    DrawerDevices drawers;
    drawers.drawer.SettingsRead();
    std::vector<std::string> offThread;
    drawers.system.onRecord = [&](const std::string& call) {
      if (!drawers.work.thread.InJob()) offThread.push_back(call);
    };
    drawers.services.AddService("zlportio", false);
    drawers.device.openErrors = {2};  // the driver is not there until its service is started
    drawers.drawer.StartUp();
    drawers.pump.RunFor(10);
    ASSERT_TRUE(drawers.portAccess.PortAccessReady());
    if (stuck) {
      drawers.work.thread.held = true;
      drawers.settings.drawerKind = "SHARPUPV5500D1";
      drawers.drawer.OpenCashDrawer();  // never returns
    }

    ProgramEnd end(drawers.pump, drawers.log);
    end.Add({"drawer",
             [&drawers](std::function<void()> ended) { drawers.drawer.End(std::move(ended)); },
             drawers.work.Thread()});
    end.Run();
    EXPECT_EQ(end.ThreadsEnded(), !stuck);
    EXPECT_EQ(drawers.services.Services(), (std::map<std::string, bool>{{"zlportio", true}}));
    EXPECT_EQ(offThread, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kelvo
