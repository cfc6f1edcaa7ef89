#pragma once

#include <array>
#include <cstdint>

#include "drawer/ServiceRoutines.h"
#include "platform/DeviceResult.h"
#include "platform/DiagnosticLog.h"
#include "platform/FolderSecurity.h"
#include "platform/PlatformInfo.h"
#include "platform/PortDevice.h"
#include "platform/PortOutput.h"
#include "platform/ProcessInfo.h"
#include "platform/ServiceControl.h"

namespace kelvo {

// The port module: writes a byte, a word or a double word to an I/O port. On the NT family a user
// program may not execute port instructions, so there each write goes as a device control request
// to the kernel driver zlportio.sys (service "zlportio", device "\\.\ZLPORTIO"), which the module
// opens, or installs from the program's folder, starts and opens, at start-up. Elsewhere it writes
// the port directly.
//
// One object per process, made by the program's main block and touched by the drawer thread
// alone: StartUp as the thread's first job, ShutDown as its last, each once. A drawer thread that
// does not end leaves the module as it is; nothing else ever calls it. Start-up leaves the module
// in one of three states for the rest of the process:
//   Direct       not NT                                 ready, direct    port instructions
//   Driver       NT, the device opened (at once or      ready            requests on the handle
//                after loading the driver)
//   Unavailable  NT, neither                            not ready        nothing
// Nothing is logged and nothing is raised: a write the module cannot make is dropped, and its
// result says why, for the drawer that wrote it to log. The device handle, once open, stays open
// for the life of the object, also after the service has been stopped and removed, and keeps
// reaching the driver. Every call runs on the drawer thread, one at a time.
//
// The driver's service may be the shop's: the installer makes it, started with Windows, so that
// the till's ordinary user never needs administrator rights. Such a service, or any that is there
// when the module goes to install one, is only ever started; the module stops and removes only a
// service it created itself.
//
// A kernel driver runs with every right on the machine, so the module installs one only from a
// file that no ordinary user can have put there or changed: the program's folder and the file
// must both be owned by Administrators, SYSTEM or TrustedInstaller and let no other account (but
// CREATOR OWNER) write, append, delete, delete children, or change their rights or owner. The
// program may be copied by hand into any folder, C:\Kelvo with the drive's rights say, where
// every user could replace the file. A refused file is logged with the reason and the module goes
// on as without the file: a service that is there already is still started.
class PortAccess {
 public:
  static constexpr char kServiceName[] = "zlportio";
  static constexpr char kDriverFileName[] = "zlportio.sys";
  static constexpr char kDeviceName[] = "\\\\.\\ZLPORTIO";
  static constexpr uint32_t kWriteRequestCode = MakeControlCode(0x80FF, 2, 0, 0);
  static_assert(kWriteRequestCode == 0x80FF0008);

  // Width codes of a write.
  static constexpr int32_t kByte = 0;
  static constexpr int32_t kWord = 1;
  static constexpr int32_t kDoubleWord = 2;

  // The driver's write request: port address, width code and value, 4 bytes each, little-endian.
  using PortWriteRequest = std::array<uint8_t, 12>;
  static PortWriteRequest MakePortWriteRequest(uint32_t port, int32_t width, uint32_t value);

  PortAccess(PlatformInfo& platform, ProcessInfo& process, ServiceControl& services,
             PortDevice& device, PortOutput& output, FolderSecurity& security, DiagnosticLog& log)
      : platform_(platform),
        process_(process),
        services_(services),
        device_(device),
        output_(output),
        security_(security),
        log_(log) {}
  PortAccess(const PortAccess&) = delete;
  PortAccess& operator=(const PortAccess&) = delete;

  // Chooses direct output off NT; on NT opens the driver's device, or loads the driver and opens
  // it then. Runs once; later calls do nothing.
  void StartUp();
  // Stops and removes the driver service the module created itself, if it is still there. Runs
  // once.
  void ShutDown();

  // Why a write fails in the Unavailable state.
  static constexpr char kNotReady[] = "no port access (the port driver is missing or refused)";

  // Writes value with the width code (kByte, kWord, kDoubleWord) to port. Direct: the low 8, 16
  // or all 32 bits of value; any other code writes nothing and fails. Driver: the request goes to
  // the driver as it is, width unchecked, and fails, with the system's error number, when the
  // driver refuses it ("the port driver refused the write: Error 31"). Unavailable: nothing, and
  // fails (kNotReady).
  DeviceResult WritePort(uint32_t port, int32_t width, uint32_t value);
  // On NT stops and removes the driver service the module created itself, ignoring failures; a
  // service it did not create is left alone. The state and the open handle stay as they are.
  void UnloadPortDriver();
  // Off NT true at once. On NT sets handle to the device opened anew (kInvalidHandle when it could
  // not be opened) and tells whether the open worked, by the last error: none, or "already exists".
  bool OpenPortDriver(PortDevice::Handle& handle);
  // Off NT true at once. On NT installs the driver from the program's folder as a service, unless
  // a service of its name is there already or the file is missing or not to be trusted (logged),
  // and starts the service; true when the start worked. A failed install does not stop the start
  // from being tried.
  bool LoadPortDriver();

  bool PortAccessReady() const { return portAccessReady_; }
  bool PortAccessDirect() const { return portAccessDirect_; }
  PortDevice::Handle PortDriverHandle() const { return portDriverHandle_; }

 private:
  bool IsNT() { return platform_.PlatformId() == PlatformInfo::kPlatformNT; }
  // Whether the driver's file may be installed: it is there, and neither it nor the program's
  // folder can have been changed by an ordinary user. A file that is there but refused is logged.
  bool DriverFileTrusted();

  PlatformInfo& platform_;
  ProcessInfo& process_;
  ServiceControl& services_;
  PortDevice& device_;
  PortOutput& output_;
  FolderSecurity& security_;
  DiagnosticLog& log_;
  bool started_ = false;
  bool shutDown_ = false;
  bool ownService_ = false;  // the driver's service is one this module created
  bool portAccessReady_ = false;
  bool portAccessDirect_ = false;
  PortDevice::Handle portDriverHandle_ = 0;
};

}  // namespace kelvo
