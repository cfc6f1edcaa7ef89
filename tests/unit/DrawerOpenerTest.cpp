#include "drawer/DrawerOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/FakeDrawerLibrary.h"
#include "platform/fake/FakeMessagePump.h"
#include "platform/fake/FakePlatformInfo.h"
#include "platform/fake/FakePortDevice.h"
#include "platform/fake/FakePortOutput.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeServiceControl.h"
#include "platform/fake/FakeSystemLog.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;

// Only the port writes and drawer library calls of a log, in order.
Calls DrawerCalls(const FakeSystemLog& log) {
  Calls calls;
  for (const std::string& call : log.Calls()) {
    if (call.starts_with("DeviceIoControl") || call.starts_with("out") ||
        call.starts_with("OpenDrawer")) {
      calls.push_back(call);
    }
  }
  return calls;
}

const std::string kWriteByte1 =
    "DeviceIoControl(100, 0x80FF0008, B8 04 00 00 00 00 00 00 01 00 00 00, 0) -> true";
const std::string kWriteByte0 =
    "DeviceIoControl(100, 0x80FF0008, B8 04 00 00 00 00 00 00 00 00 00 00, 0) -> true";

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
  Portio portio{platform, process, services, device, output};
  SettingsPanel settings;
  DrawerOpener drawer{settings, pump, portio, library};

  // The module in its Driver state, with the driver's service running, and a clean log.
  void StartDriver() {
    device.openErrors = {2};
    portio.StartUp();
    ASSERT_TRUE(portio.PortAccessReady());
    log.Clear();
  }
};

TEST_F(DrawerOpenerTest, TheKindIsTheWholeTextOfTheDrawerBoxCaseSensitive) {
  platform.platformId = 1;  // direct port output keeps the calls short
  portio.StartUp();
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
    settings.co_Kassalada = c.kind;
    drawer.OpenCashDrawer();
    EXPECT_EQ(log.Calls(), c.calls);
  }
}

TEST_F(DrawerOpenerTest, TheKindIsReadAtEveryRequest) {
  StartDriver();
  settings.co_Kassalada = "SHARPUPV5500D1";
  drawer.OpenCashDrawer();
  settings.co_Kassalada = "OLIVETTI";
  drawer.OpenCashDrawer();
  settings.co_Kassalada = "SHARPUPV5500D2";
  drawer.OpenCashDrawer();
  EXPECT_EQ(DrawerCalls(log), (Calls{"OpenDrawer(1)", kWriteByte1, kWriteByte0, "OpenDrawer(2)"}));
}

TEST_F(DrawerOpenerTest, APulseWritesWaitsAtLeast200MsWritesAgainAndUnloadsTheDriver) {
  StartDriver();
  settings.co_Kassalada = "OLIVETTIVX";
  drawer.OpenCashDrawer();

  const Calls calls = log.Calls();
  ASSERT_EQ(calls.size(), 12u);
  EXPECT_EQ(calls[0],
            "DeviceIoControl(100, 0x80FF0008, B8 04 00 00 01 00 00 00 0C 00 00 00, 0) "
            "-> true");
  EXPECT_EQ(calls[1], kWriteByte1);
  EXPECT_EQ(calls[2], "OpenSCManagerA(0x1) -> 7");
  EXPECT_EQ(calls[4], "ControlService(8, 1) -> true");
  EXPECT_EQ(calls[9], "DeleteService(10) -> true");
  EXPECT_EQ(log.Entries()[1].atMs - log.Entries()[0].atMs, 200u);
  EXPECT_TRUE(services.Services().empty());
  EXPECT_TRUE(portio.PortAccessReady());
}

TEST_F(DrawerOpenerTest, LaterPulsesWriteOnTheSameHandleAndTheirUnloadFailsQuietly) {
  StartDriver();
  settings.co_Kassalada = "OLIVETTI";
  drawer.OpenCashDrawer();
  log.Clear();
  drawer.OpenCashDrawer();
  const Calls calls = log.Calls();
  ASSERT_EQ(calls.size(), 8u);
  const Calls writes(calls.begin(), calls.begin() + 2);
  const Calls unload(calls.begin() + 2, calls.end());
  EXPECT_EQ(writes, (Calls{kWriteByte1, kWriteByte0}));
  EXPECT_EQ(
      unload,
      (Calls{"OpenSCManagerA(0x1) -> 11", "OpenServiceA(11, \"zlportio\", 0x20) -> failed 1060",
             "CloseServiceHandle(11)", "OpenSCManagerA(0xF003F) -> 12",
             "OpenServiceA(12, \"zlportio\", 0xF01FF) -> failed 1060", "CloseServiceHandle(12)"}));
  EXPECT_TRUE(portio.PortAccessReady());
}

TEST_F(DrawerOpenerTest, WithThePortModuleNotReadyAPulseDoesNothing) {
  device.openErrors = {2};
  services.Fail(FakeServiceControl::Step::kStart, 1114);
  portio.StartUp();
  log.Clear();
  for (const char* kind : {"OLIVETTI", "OLIVETTIVX"}) {
    settings.co_Kassalada = kind;
    drawer.OpenCashDrawer();
  }
  EXPECT_TRUE(log.Calls().empty());
  EXPECT_EQ(pump.Now(), 0u);
}

TEST_F(DrawerOpenerTest, ADrawerRequestInsideTheWaitRunsToItsEndBeforeThePulseGoesOn) {
  StartDriver();
  settings.co_Kassalada = "OLIVETTI";
  pump.PostAt(50, [&] {
    settings.co_Kassalada = "OLIVETTIVX";
    drawer.OpenCashDrawer();
  });
  drawer.OpenCashDrawer();

  const std::string vxWord =
      "DeviceIoControl(100, 0x80FF0008, B8 04 00 00 01 00 00 00 0C 00 00 00, 0) -> true";
  EXPECT_EQ(DrawerCalls(log), (Calls{kWriteByte1, vxWord, kWriteByte1, kWriteByte0}));
  std::vector<uint64_t> times;
  for (const auto& request : device.Requests()) times.push_back(request.atMs);
  EXPECT_EQ(times, (std::vector<uint64_t>{0, 50, 250, 250}));
  // The nested pulse unloaded the driver before the outer one wrote its last byte; the outer
  // unload then finds no service.
  const Calls calls = log.Calls();
  const auto outerLast = std::find(calls.begin(), calls.end(), kWriteByte0);
  EXPECT_EQ(std::count(calls.begin(), outerLast, "DeleteService(10) -> true"), 1);
  EXPECT_EQ(calls.back(), "CloseServiceHandle(12)");
}

TEST_F(DrawerOpenerTest, AnErrorInsideThePulseEndsItSilently) {
  StartDriver();
  settings.co_Kassalada = "OLIVETTI";
  pump.PostAt(100, [] { throw std::runtime_error("handler failed"); });
  EXPECT_NO_THROW(drawer.OpenCashDrawer());
  EXPECT_EQ(log.Calls(), (Calls{kWriteByte1}));  // no second write, no unload
}

TEST_F(DrawerOpenerTest, AMissingDrawerLibraryOpensNothingAndRaisesNothing) {
  library.present = false;
  settings.co_Kassalada = "SHARPUPV5500D2";
  EXPECT_NO_THROW(drawer.OpenCashDrawer());
  EXPECT_TRUE(log.Calls().empty());
}

}  // namespace
}  // namespace kelvo
