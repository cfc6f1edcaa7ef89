#include "drawer/PortAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/FakeFolderSecurity.h"
#include "tests/support/FakePlatformInfo.h"
#include "tests/support/FakePortDevice.h"
#include "tests/support/FakePortOutput.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/FakeServiceControl.h"
#include "tests/support/FakeSystemLog.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {
namespace {

using Calls = std::vector<std::string>;
using Step = FakeServiceControl::Step;

const std::string kOpen = "CreateFileA(\"\\\\.\\ZLPORTIO\", 0xC0000000, 0, 3, 0x80)";
const ServiceControl::Definition kDriverService{
    "zlportio", "zlportio", 0xF01FF, 1, 3, 1, "C:\\Pos\\zlportio.sys"};

// Start of the installed service, then the device opened anew; handles from firstHandle on.
Calls StartAndOpen(int firstHandle) {
  const std::string m = std::to_string(firstHandle);
  const std::string s = std::to_string(firstHandle + 1);
  return {"OpenSCManagerA(0x1) -> " + m,
          "OpenServiceA(" + m + ", \"zlportio\", 0x10) -> " + s,
          "StartServiceA(" + s + ") -> true",
          "CloseServiceHandle(" + s + ")",
          "CloseServiceHandle(" + m + ")",
          "SetLastError(0)",
          kOpen + " -> 100"};
}

Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PortAccessTest : public ::testing::Test {
 protected:
  FakeSystemLog log;
  FakePlatformInfo platform;
  FakeProcessInfo process;  // C:\Pos\kelvovfd.exe
  FakeServiceControl services{log};
  FakePortDevice device{log};
  FakePortOutput output{log};
  FakeFolderSecurity security;  // C:\Pos and its zlportio.sys protected unless a test says not
  RecordingLog events;
  PortAccess portAccess{platform, process, services, device, output, security, events};

  void ExpectState(bool ready, bool direct) {
    EXPECT_EQ(portAccess.PortAccessReady(), ready);
    EXPECT_EQ(portAccess.PortAccessDirect(), direct);
  }
};

TEST_F(PortAccessTest, OnNTADriverAlreadyThereIsOnlyOpened) {
  portAccess.StartUp();
  EXPECT_EQ(log.Calls(), (Calls{"SetLastError(0)", kOpen + " -> 100"}));
  ExpectState(true, false);
  EXPECT_EQ(portAccess.PortDriverHandle(), 100u);
  EXPECT_TRUE(services.Services().empty());
}

TEST_F(PortAccessTest, OnNTAMissingDriverIsInstalledFromTheProgramsFolderStartedAndOpened) {
  process.moduleFileName = "C:\\Pos\\kelvovfd.exe";
  device.openErrors = {2};  // not there until the driver runs
  portAccess.StartUp();
  EXPECT_EQ(log.Calls(),
            (Calls{"SetLastError(0)", kOpen + " -> failed 2", "OpenSCManagerA(0xF003F) -> 1",
                   "CreateServiceA(1, \"zlportio\", \"zlportio\", 0xF01FF, 1, 3, 1, "
                   "\"C:\\Pos\\zlportio.sys\") -> 2",
                   "CloseServiceHandle(2)", "CloseServiceHandle(1)"} +
             StartAndOpen(3)));
  ExpectState(true, false);
  EXPECT_EQ(portAccess.PortDriverHandle(), 100u);
  EXPECT_TRUE(services.Services().at("zlportio").running);
  // Both the file and its folder were looked at, before the service was made.
  EXPECT_EQ(security.examined, (Calls{"C:\\Pos\\zlportio.sys", "C:\\Pos"}));
  EXPECT_TRUE(events.events.empty());
}

// The driver is installed only from a folder and a file that no ordinary user can have changed:
// the protected folder the installer makes, or Program Files' own rights. What only reaches files
// made later (inherit-only entries, CREATOR OWNER) and what only reads does not count.
TEST_F(PortAccessTest, TheDriverIsInstalledFromAFolderOnlyAdministratorsCanChange) {
  PathFacts programFiles = FakeFolderSecurity::Protected();
  programFiles.security.owner = kTrustedInstallerSid;
  programFiles.security.allowed = {
      {"S-1-3-0", 0x10000000, true},      // CREATOR OWNER: all, inherit only
      {kUsersSid, 0xA0000000, true},      // Users: generic read and execute, inherit only
      {kUsersSid, 0x001200A9, false},     // Users: read and run
      {"S-1-15-2-1", 0x001200A9, false},  // ALL APPLICATION PACKAGES: read and run
      {kTrustedInstallerSid, 0x001F01FF, false},
      {"S-1-3-4", 0x001F01FF, false},  // OWNER RIGHTS: the owner, judged on its own
  };
  PathFacts systemOwned = FakeFolderSecurity::Protected();
  systemOwned.security.owner = kSystemSid;
  for (const PathFacts& folder : {FakeFolderSecurity::Protected(), programFiles, systemOwned}) {
    SCOPED_TRACE(folder.security.owner);
    FakeSystemLog runLog;
    FakeServiceControl runServices{runLog};
    FakePortDevice runDevice{runLog};
    FakeFolderSecurity runSecurity;
    runSecurity.paths["C:\\Pos"] = folder;
    RecordingLog runEvents;
    PortAccess module{platform, process, runServices, runDevice, output, runSecurity, runEvents};
    runDevice.openErrors = {2};
    module.StartUp();
    EXPECT_TRUE(module.PortAccessReady());
    EXPECT_EQ(runServices.Services().count("zlportio"), 1u);
    EXPECT_TRUE(runEvents.events.empty());
  }
}

// A file in a folder that an ordinary user owns, or may write, could be any driver: it is not
// installed, the reason is logged, and the module goes on as without the file (a service that is
// there already would still be started). The drawers that need the driver then do nothing.
TEST_F(PortAccessTest, TheDriverFromAFolderOrFileOrdinaryUsersCanChangeIsNotInstalled) {
  const auto with = [](const std::string& owner, std::vector<SecurityFacts::Allowed> extra) {
    PathFacts facts = FakeFolderSecurity::Protected();
    if (!owner.empty()) facts.security.owner = owner;
    facts.security.allowed.insert(facts.security.allowed.end(), extra.begin(), extra.end());
    return facts;
  };
  PathFacts noAccessList = FakeFolderSecurity::Protected();
  noAccessList.security.hasAccessList = false;
  PathFacts unreadable;
  unreadable.error = 5;
  unreadable.errorText = "Error 5: Access is denied.";
  const std::string user = "S-1-5-21-1-2-3-1001";
  const struct {
    const char* what;
    std::string path;  // the folder or the file
    PathFacts facts;
    std::string reason;
  } cases[] = {
      {"a folder a user made", "C:\\Pos", with(user, {}),
       "C:\\Pos is owned by S-1-5-21-1-2-3-1001, not by Administrators, SYSTEM or "
       "TrustedInstaller"},
      {"the drive's rights (Modify)", "C:\\Pos", with("", {{"S-1-5-11", 0x001301BF, false}}),
       "Authenticated Users (S-1-5-11) may change C:\\Pos"},
      {"delete children only", "C:\\Pos", with("", {{"S-1-5-4", 0x00000040, false}}),
       "INTERACTIVE (S-1-5-4) may change C:\\Pos"},
      {"no access list (FAT)", "C:\\Pos", noAccessList, "Everyone (S-1-1-0) may change C:\\Pos"},
      {"rights not readable", "C:\\Pos", unreadable,
       "Reading the rights of C:\\Pos: Error 5: Access is denied."},
      {"a file a user owns", "C:\\Pos\\zlportio.sys", with(user, {}),
       "C:\\Pos\\zlportio.sys is owned by S-1-5-21-1-2-3-1001, not by Administrators, SYSTEM or "
       "TrustedInstaller"},
      {"a file Users may write (generic write)", "C:\\Pos\\zlportio.sys",
       with("", {{kUsersSid, 0x40000000, false}}),
       "Users (S-1-5-32-545) may change C:\\Pos\\zlportio.sys"},
      {"a file a user's account may change its rights", "C:\\Pos\\zlportio.sys",
       with("", {{user, 0x00040000, false}}),
       "S-1-5-21-1-2-3-1001 may change C:\\Pos\\zlportio.sys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystemLog runLog;
    FakeServiceControl runServices{runLog};
    FakePortDevice runDevice{runLog};
    FakeFolderSecurity runSecurity;
    runSecurity.paths[c.path] = c.facts;
    RecordingLog runEvents;
    PortAccess module{platform, process, runServices, runDevice, output, runSecurity, runEvents};
    runDevice.openErrors = {2};
    module.StartUp();
    EXPECT_FALSE(module.PortAccessReady());
    EXPECT_TRUE(runServices.Services().empty());
    const Calls calls = runLog.Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.starts_with("Create"); }),
              1);  // the device's open alone
    EXPECT_EQ(runEvents.events,
              (Calls{"Port driver C:\\Pos\\zlportio.sys not installed: " + c.reason}));
  }
}

// The shop's service is used as before, whatever folder the program runs from; one that is not
// there with a missing file leaves nothing to install and nothing to log.
TEST_F(PortAccessTest, AServiceThereAlreadyIsStartedFromARefusedFolderAndAMissingFileIsQuiet) {
  security.paths["C:\\Pos"].found = true;  // owned by no one, lets everyone in
  security.paths["C:\\Pos"].security.hasAccessList = false;
  services.AddService(kDriverService, false);
  device.openErrors = {2};
  portAccess.StartUp();
  ExpectState(true, false);
  EXPECT_EQ(services.Services().at("zlportio").definition, kDriverService);
  ASSERT_EQ(events.events.size(), 1u);

  FakeSystemLog runLog;
  FakeServiceControl runServices{runLog};
  FakePortDevice runDevice{runLog};
  FakeFolderSecurity runSecurity;
  runSecurity.paths["C:\\Pos\\zlportio.sys"] = PathFacts{};  // not there
  RecordingLog runEvents;
  PortAccess module{platform, process, runServices, runDevice, output, runSecurity, runEvents};
  runDevice.openErrors = {2};
  module.StartUp();
  EXPECT_FALSE(module.PortAccessReady());
  EXPECT_TRUE(runServices.Services().empty());
  EXPECT_EQ(runSecurity.examined, (Calls{"C:\\Pos\\zlportio.sys"}));
  EXPECT_TRUE(runEvents.events.empty());
}

// A service that is there already (the installer's, started with Windows, or one that is stopped)
// is the shop's: it is started as it is, whatever folder it names, and no pulse and no shut-down
// ever stops or removes it. Removing it would take the drawer from the till's ordinary users.
TEST_F(PortAccessTest, AServiceThatIsThereAlreadyIsOnlyStartedAndNeverRemoved) {
  const ServiceControl::Definition installed{
      "zlportio", "zlportio", 0xF01FF, 1, 2, 1, "C:\\Program Files\\Kelvo\\zlportio.sys"};
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "running" : "stopped");
    FakeSystemLog runLog;
    FakeServiceControl runServices{runLog};
    FakePortDevice runDevice{runLog};
    PortAccess module{platform, process, runServices, runDevice, output, security, events};
    runServices.AddService(installed, running);
    if (!running) runDevice.openErrors = {2};
    module.StartUp();
    EXPECT_TRUE(module.PortAccessReady());
    module.UnloadPortDriver();  // as after a pulse
    module.ShutDown();
    ASSERT_EQ(runServices.Services().count("zlportio"), 1u);
    EXPECT_EQ(runServices.Services().at("zlportio").definition, installed);
    EXPECT_TRUE(runServices.Services().at("zlportio").running);
    const Calls calls = runLog.Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) {
                              return call.starts_with("ControlService") ||
                                     call.starts_with("DeleteService");
                            }),
              0);
  }
}

TEST_F(PortAccessTest, AFailingCreateStillTriesTheStart) {
  // The service is there already (of another folder): creating it fails, the one there is started.
  services.AddService({"zlportio", "zlportio", 0xF01FF, 1, 3, 1, "D:\\Old\\zlportio.sys"}, false);
  device.openErrors = {2};
  portAccess.StartUp();
  EXPECT_EQ(log.Calls(), (Calls{
                              "SetLastError(0)",
                              kOpen + " -> failed 2",
                              "OpenSCManagerA(0xF003F) -> 1",
                              "CreateServiceA(1, \"zlportio\", \"zlportio\", 0xF01FF, 1, 3, 1, "
                              "\"C:\\Pos\\zlportio.sys\") -> failed 1073",
                              "CloseServiceHandle(1)",
                          } +
                          StartAndOpen(2)));
  ExpectState(true, false);
}

TEST_F(PortAccessTest, AFailingLoadLeavesTheModuleUnavailableAndEveryWriteIsDropped) {
  device.openErrors = {2};
  services.Fail(Step::kStart, 1114);  // as Wine answers for a driver file that is not there
  portAccess.StartUp();
  const Calls calls = log.Calls();
  EXPECT_EQ(calls.back(), "CloseServiceHandle(3)");  // after the failed start: no second open
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetLastError(0)"), 1);
  ExpectState(false, false);
  EXPECT_EQ(portAccess.PortDriverHandle(), PortDevice::kInvalidHandle);

  log.Clear();
  portAccess.WritePort(0x4B8, PortAccess::kByte, 1);
  EXPECT_TRUE(log.Calls().empty());
  // The service the module made, which would not start, goes with the module.
  portAccess.ShutDown();
  EXPECT_TRUE(services.Services().empty());
}

TEST_F(PortAccessTest, OpenPortDriverJudgesByTheErrorOfItsOwnOpen) {
  const struct {
    uint32_t earlierError;  // left by a call before the open
    uint32_t openError;     // as FakePortDevice::openErrors
    bool opened;
  } cases[] = {
      {0, 0, true}, {1060, 0, true}, {0, 183, true}, {1060, 2, false}, {0, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.earlierError) + "/" + std::to_string(c.openError));
    log.lastError = c.earlierError;
    device.openErrors = {c.openError};
    PortDevice::Handle handle = 0;
    EXPECT_EQ(portAccess.OpenPortDriver(handle), c.opened);
    EXPECT_EQ(handle != PortDevice::kInvalidHandle, c.opened);
  }
}

TEST_F(PortAccessTest, OffNTNoServiceIsTouchedAndWritesGoToThePortWithEachWidth) {
  platform.platformId = 1;  // the Windows 95 family
  portAccess.StartUp();
  ExpectState(true, true);
  PortDevice::Handle handle = 0;
  EXPECT_TRUE(portAccess.OpenPortDriver(handle));
  EXPECT_EQ(handle, 0u);
  EXPECT_TRUE(portAccess.LoadPortDriver());
  portAccess.UnloadPortDriver();
  EXPECT_TRUE(log.Calls().empty());

  for (int32_t width : {0, 1, 2, 3, -1, 0x7FFFFFFF}) {
    EXPECT_EQ(portAccess.WritePort(0x123404B8, width, 0xA1B2C3D4).Succeeded(),
              width <= 2 && width >= 0)
        << width;
  }
  portAccess.ShutDown();
  EXPECT_EQ(log.Calls(),
            (Calls{"out8(0x4B8, 0xD4)", "out16(0x4B8, 0xC3D4)", "out32(0x4B8, 0xA1B2C3D4)"}));
}

TEST_F(PortAccessTest, DriverWritesSendTheTwelveByteRequestOnTheOpenHandle) {
  portAccess.StartUp();
  const struct {
    uint32_t port;
    int32_t width;
    uint32_t value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0x4B8, 0, 1, {0xB8, 0x04, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0}},
      {0x4B8, 1, 12, {0xB8, 0x04, 0, 0, 0x01, 0, 0, 0, 0x0C, 0, 0, 0}},
      {0x12345678, 2, 0xA1B2C3D4, {0x78, 0x56, 0x34, 0x12, 0x02, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1}},
      // Other width codes go to the driver unchanged.
      {0x4B8, -1, 0, {0xB8, 0x04, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {0x4B8, 7, 0, {0xB8, 0x04, 0, 0, 0x07, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(portAccess.WritePort(c.port, c.width, c.value).Succeeded());
  // A request the driver refuses fails the write, with the system's error.
  device.controlErrors = {1};
  EXPECT_EQ(portAccess.WritePort(0x4B8, 0, 1).Why(), "the port driver refused the write: Error 1");

  ASSERT_EQ(device.Requests().size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const FakePortDevice::Request& request = device.Requests()[i];
    EXPECT_EQ(request.device, 100u);
    EXPECT_EQ(request.controlCode, 0x80FF0008u);
    EXPECT_EQ(request.input, cases[i].bytes);
    EXPECT_FALSE(request.hasOutput);
    EXPECT_EQ(request.outputSize, 0u);
  }
  EXPECT_TRUE(output.Writes().empty());
}

TEST_F(PortAccessTest, WritesBeforeStartUpAreDropped) {
  EXPECT_EQ(portAccess.WritePort(0x4B8, PortAccess::kByte, 1).Why(), PortAccess::kNotReady);
  EXPECT_TRUE(log.Calls().empty());
}

TEST_F(PortAccessTest, AfterAnUnloadTheHandleStaysInUseAndShutDownAsksAgainOnce) {
  device.openErrors = {2};
  portAccess.StartUp();  // installs and starts the service
  log.Clear();

  portAccess.UnloadPortDriver();
  EXPECT_TRUE(services.Services().empty());
  ExpectState(true, false);
  portAccess.WritePort(0x4B8, PortAccess::kByte, 1);
  ASSERT_EQ(device.Requests().size(), 1u);
  EXPECT_EQ(device.Requests()[0].device, portAccess.PortDriverHandle());

  // The module's own service is gone: nothing is left for the shut-down to stop.
  log.Clear();
  portAccess.ShutDown();
  portAccess.ShutDown();
  portAccess.StartUp();  // once per process: nothing is opened again
  EXPECT_TRUE(log.Calls().empty());
  ExpectState(true, false);
}

TEST_F(PortAccessTest, ShutDownOnNTStopsAndRemovesTheService) {
  device.openErrors = {2};
  portAccess.StartUp();
  ASSERT_TRUE(services.Services().at("zlportio").running);
  portAccess.ShutDown();
  EXPECT_TRUE(services.Services().empty());
  EXPECT_TRUE(services.OpenHandles().empty());
}

}  // namespace
}  // namespace kelvo
