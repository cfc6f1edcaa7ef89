#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "drawer/PortAccess.h"
#include "drawer/ServiceRoutines.h"
#include "platform/DiagnosticLog.h"
#include "platform/ProcessInfo.h"
#include "platform/win32/Win32FolderSecurity.h"
#include "platform/win32/Win32PlatformInfo.h"
#include "platform/win32/Win32PortDevice.h"
#include "platform/win32/Win32PortOutput.h"
#include "platform/win32/Win32ProcessInfo.h"
#include "platform/win32/Win32ServiceControl.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {
namespace {

// Removes the service, trying again as long as the service manager does not find it (see
// QueryConfig).
bool Remove(ServiceControl& services, const std::string& name) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (RemoveNamedService(services, name) == 0) return true;
  }
  return false;
}

BOOL CALLBACK CountOwnBoxes(HWND hwnd, LPARAM count) {
  wchar_t cls[16];
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process == GetCurrentProcessId() && GetClassNameW(hwnd, cls, 16) > 0 &&
      std::wstring(cls) == L"#32770") {
    ++*reinterpret_cast<int*>(count);
  }
  return TRUE;
}

// The test program's folder has no zlportio.sys, so there is no driver to install, and no
// service to start.
TEST(Win32Portio, WithoutTheDriverFileStartUpAndShutDownEndUnavailableQuietly) {
  Win32PlatformInfo platform;
  Win32ProcessInfo process;
  Win32ServiceControl services;
  Win32PortDevice device;
  Win32PortOutput output;
  Win32FolderSecurity security;
  PortAccess portAccess(platform, process, services, device, output, security, NoDiagnosticLog());

  ASSERT_EQ(platform.PlatformId(), PlatformInfo::kPlatformNT);
  const DWORD start = GetTickCount();
  portAccess.StartUp();
  EXPECT_FALSE(portAccess.PortAccessReady());
  EXPECT_FALSE(portAccess.PortAccessDirect());
  EXPECT_EQ(portAccess.PortDriverHandle(), PortDevice::kInvalidHandle);
  EXPECT_EQ(portAccess.WritePort(0x4B8, PortAccess::kByte, 1).Why(), PortAccess::kNotReady);
  portAccess.ShutDown();
  // The service manager's own time-out for a driver that does not start is 30 s.
  EXPECT_LT(GetTickCount() - start, 35000u);
  int boxes = 0;
  EnumWindows(&CountOwnBoxes, reinterpret_cast<LPARAM>(&boxes));
  EXPECT_EQ(boxes, 0);
}

bool QueryConfig(const std::string& name, std::vector<uint8_t>& buffer);

// The program as if it ran from a folder of the test's own, beside a zlportio.sys.
class ProgramInFolder : public ProcessInfo {
 public:
  explicit ProgramInFolder(std::string folder) : folder_(std::move(folder)) {}
  std::string ModuleFileName() override { return folder_ + "\\kelvovfd.exe"; }
  std::vector<std::string> Arguments() override { return {}; }
  std::string UserName() override { return {}; }

 private:
  std::string folder_;
};

// A folder the test program made is its user's: on Windows as under Wine (where every file is
// the user's), the driver file in it is not installed, and the log says why.
TEST(Win32Portio, ADriverFileInAFolderOfTheUsersIsNotInstalled) {
  char temp[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
  const std::string folder =
      std::string(temp) + "kelvo-portio-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string driver = folder + "\\zlportio.sys";
  CloseHandle(CreateFileA(driver.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

  Win32PlatformInfo platform;
  ProgramInFolder process(folder);
  Win32ServiceControl services;
  Win32PortDevice device;
  Win32PortOutput output;
  Win32FolderSecurity security;
  RecordingLog log;
  PortAccess portAccess(platform, process, services, device, output, security, log);
  portAccess.StartUp();
  EXPECT_FALSE(portAccess.PortAccessReady());
  portAccess.ShutDown();
  ASSERT_EQ(log.events.size(), 1u);
  const std::string refused =
      "Port driver " + driver + " not installed: " + folder + " is owned by ";
  EXPECT_EQ(log.events[0].rfind(refused, 0), 0u) << log.events[0];
  EXPECT_NE(log.events[0].find(", not by Administrators, SYSTEM or TrustedInstaller"),
            std::string::npos);
  std::vector<uint8_t> buffer;
  EXPECT_FALSE(QueryConfig(PortAccess::kServiceName, buffer));

  DeleteFileA(driver.c_str());
  RemoveDirectoryA(folder.c_str());
}

// Wine's service manager (8.0) answers about every other new manager connection as if the
// service did not exist (1060), so what is looked up here is tried several times.
bool QueryConfig(const std::string& name, std::vector<uint8_t>& buffer) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_QUERY_CONFIG);
    DWORD needed = 0;
    buffer.assign(8192, 0);
    const bool ok =
        service != nullptr &&
        QueryServiceConfigA(service, reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data()),
                            static_cast<DWORD>(buffer.size()), &needed);
    if (service != nullptr) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    if (ok) return true;
  }
  return false;
}

TEST(Win32Svcctl, InstallCreatesAKernelDriverServiceStartedOnDemandAndRemoveDeletesIt) {
  Win32ServiceControl services;
  const std::string name = "kelvotest";
  Remove(services, name);  // left over from an interrupted run

  ASSERT_EQ(InstallDriverService(services, "C:\\Pos\\kelvotest.sys", name), 0u);
  std::vector<uint8_t> buffer;
  ASSERT_TRUE(QueryConfig(name, buffer));
  const auto* config = reinterpret_cast<const QUERY_SERVICE_CONFIGA*>(buffer.data());
  EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_KERNEL_DRIVER));
  EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_DEMAND_START));
  EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
  EXPECT_STREQ(config->lpBinaryPathName, "C:\\Pos\\kelvotest.sys");
  EXPECT_STREQ(config->lpDisplayName, "kelvotest");

  EXPECT_TRUE(Remove(services, name));
  EXPECT_FALSE(QueryConfig(name, buffer));
  EXPECT_EQ(StopNamedService(services, "kelvo-no-such-service"), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST(Win32PortDevice, AMissingDeviceFailsWithItsOwnErrorAfterAStaleOne) {
  Win32PortDevice device;
  SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
  device.ClearLastError();
  EXPECT_EQ(device.LastError(), 0u);
  const PortDevice::Handle handle =
      device.Open(PortAccess::kDeviceName, PortDevice::kGenericReadWrite, 0,
                  PortDevice::kOpenExisting, PortDevice::kAttributeNormal);
  EXPECT_EQ(handle, PortDevice::kInvalidHandle);
  EXPECT_NE(device.LastError(), 0u);
  EXPECT_NE(device.LastError(), 183u);

  // An open that works: a file, whose handle refuses the driver's request.
  char path[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, path), 0u);
  const std::string file = std::string(path) + "kelvo-portdevice.tmp";
  CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  device.ClearLastError();
  const PortDevice::Handle opened =
      device.Open(file, PortDevice::kGenericReadWrite, 0, PortDevice::kOpenExisting,
                  PortDevice::kAttributeNormal);
  EXPECT_NE(opened, PortDevice::kInvalidHandle);
  EXPECT_EQ(device.LastError(), 0u);
  const auto request = PortAccess::MakePortWriteRequest(0x4B8, PortAccess::kByte, 1);
  uint32_t returned = 99;
  EXPECT_FALSE(device.Control(opened, PortAccess::kWriteRequestCode, request.data(),
                              static_cast<uint32_t>(request.size()), nullptr, 0, returned));
  EXPECT_EQ(returned, 0u);
  DeleteFileA(file.c_str());
}

// On NT the port instructions fault as privileged; the fault shows which instruction ran with
// which registers, and execution goes on after it.
struct OutInstruction {
  std::vector<uint8_t> opcode;
  uint32_t eax;
  uint32_t edx;
};
std::vector<OutInstruction> g_faults;

LONG CALLBACK RecordOut(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode != EXCEPTION_PRIV_INSTRUCTION) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const auto* code = reinterpret_cast<const uint8_t*>(info->ContextRecord->Eip);
  const size_t length = code[0] == 0x66 ? 2 : 1;
  if (code[length - 1] != 0xEE && code[length - 1] != 0xEF) return EXCEPTION_CONTINUE_SEARCH;
  g_faults.push_back({std::vector<uint8_t>(code, code + length), info->ContextRecord->Eax,
                      info->ContextRecord->Edx});
  info->ContextRecord->Eip += length;
  return EXCEPTION_CONTINUE_EXECUTION;
}

TEST(Win32PortOutput, ExecutesTheOutInstructionOfEachWidthOnThePortInDx) {
  Win32PortOutput direct;
  PortOutput& output = direct;
  void* handler = AddVectoredExceptionHandler(1, &RecordOut);
  ASSERT_NE(handler, nullptr);
  g_faults.clear();
  output.OutByte(0x4B8, 0x01);
  output.OutWord(0x4B8, 0x000C);
  output.OutDoubleWord(0x1234, 0xA1B2C3D4);
  RemoveVectoredExceptionHandler(handler);

  ASSERT_EQ(g_faults.size(), 3u);
  EXPECT_EQ(g_faults[0].opcode, (std::vector<uint8_t>{0xEE}));  // out dx, al
  EXPECT_EQ(g_faults[0].eax & 0xFF, 0x01u);
  EXPECT_EQ(g_faults[1].opcode, (std::vector<uint8_t>{0x66, 0xEF}));  // out dx, ax
  EXPECT_EQ(g_faults[1].eax & 0xFFFF, 0x000Cu);
  EXPECT_EQ(g_faults[2].opcode, (std::vector<uint8_t>{0xEF}));  // out dx, eax
  EXPECT_EQ(g_faults[2].eax, 0xA1B2C3D4u);
  EXPECT_EQ(g_faults[0].edx & 0xFFFF, 0x4B8u);
  EXPECT_EQ(g_faults[1].edx & 0xFFFF, 0x4B8u);
  EXPECT_EQ(g_faults[2].edx & 0xFFFF, 0x1234u);
}

}  // namespace
}  // namespace kelvo
