#include "drawer/PortAccess.h"

#include <string>

#include "platform/DeviceResult.h"

namespace kelvo {

namespace {

constexpr uint32_t kErrorAlreadyExists = 183;  // ERROR_ALREADY_EXISTS

void PutLittleEndian(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Whether what facts describes is to be trusted with a driver. Fails, saying why, for rights that
// cannot be read, an owner other than Administrators, SYSTEM or TrustedInstaller, or an ordinary
// account that may change it.
DeviceResult TrustedWithDriver(const std::string& path, const PathFacts& facts) {
  if (!facts.found) {
    return DeviceResult::Failed("Reading the rights of " + path + ": " +
                                (facts.errorText.empty() ? "not found" : facts.errorText));
  }
  const std::string& owner = facts.security.owner;
  if (!IsTrustedAccount(owner, {})) {
    return DeviceResult::Failed(path + " is owned by " +
                                (owner.empty() ? "nobody" : AccountText(owner)) +
                                ", not by Administrators, SYSTEM or TrustedInstaller");
  }
  const std::string account = OrdinaryAccountWith(facts.security, file_rights::kChange, {});
  if (!account.empty()) return DeviceResult::Failed(AccountText(account) + " may change " + path);
  return {};
}

}  // namespace

PortAccess::PortWriteRequest PortAccess::MakePortWriteRequest(uint32_t port, int32_t width,
                                                              uint32_t value) {
  PortWriteRequest request{};
  PutLittleEndian(&request[0], port);
  PutLittleEndian(&request[4], static_cast<uint32_t>(width));
  PutLittleEndian(&request[8], value);
  return request;
}

void PortAccess::StartUp() {
  if (started_) return;
  started_ = true;
  if (!IsNT()) {
    portAccessDirect_ = true;
    portAccessReady_ = true;
    return;
  }
  // A driver already running, from an earlier run or another program, is used as it is.
  if (OpenPortDriver(portDriverHandle_)) {
    portAccessReady_ = true;
    return;
  }
  if (!LoadPortDriver()) return;
  portAccessReady_ = OpenPortDriver(portDriverHandle_);
}

void PortAccess::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  UnloadPortDriver();
}

DeviceResult PortAccess::WritePort(uint32_t port, int32_t width, uint32_t value) {
  if (portAccessDirect_) {
    const auto address = static_cast<uint16_t>(port);
    switch (width) {
      case kByte:
        output_.OutByte(address, static_cast<uint8_t>(value));
        return {};
      case kWord:
        output_.OutWord(address, static_cast<uint16_t>(value));
        return {};
      case kDoubleWord:
        output_.OutDoubleWord(address, value);
        return {};
      default:
        return DeviceResult::Failed("no port write has the width code " + std::to_string(width));
    }
  }
  if (!portAccessReady_) return DeviceResult::Failed(kNotReady);
  const PortWriteRequest request = MakePortWriteRequest(port, width, value);
  uint32_t bytesReturned = 0;
  if (!device_.Control(portDriverHandle_, kWriteRequestCode, request.data(),
                       static_cast<uint32_t>(request.size()), nullptr, 0, bytesReturned)) {
    return DeviceResult::Failed("the port driver refused the write: Error " +
                                std::to_string(device_.LastError()));
  }
  return {};
}

void PortAccess::UnloadPortDriver() {
  if (!IsNT() || !ownService_) return;
  ownService_ = false;
  StopNamedService(services_, kServiceName);
  RemoveNamedService(services_, kServiceName);
}

bool PortAccess::OpenPortDriver(PortDevice::Handle& handle) {
  if (!IsNT()) return true;
  handle = PortDevice::kInvalidHandle;
  // Success is read from the last error alone, so a code left by an earlier call must not be
  // mistaken for this open's.
  device_.ClearLastError();
  handle = device_.Open(kDeviceName, PortDevice::kGenericReadWrite, 0, PortDevice::kOpenExisting,
                        PortDevice::kAttributeNormal);
  const uint32_t error = device_.LastError();
  return error == 0 || error == kErrorAlreadyExists;
}

bool PortAccess::LoadPortDriver() {
  if (!IsNT()) return true;
  // A service that is there already (the installer's) is the shop's, whatever folder it names:
  // it is only started.
  if (DriverFileTrusted() &&
      InstallDriverService(services_, process_.ProgramFolder() + kDriverFileName, kServiceName) ==
          0) {
    ownService_ = true;
  }
  return StartNamedService(services_, kServiceName) == 0;
}

bool PortAccess::DriverFileTrusted() {
  std::string folder = process_.ProgramFolder();
  const std::string file = folder + kDriverFileName;
  const PathFacts fileFacts = security_.Examine(file);
  // Without the file there is nothing to install; the drawers that need the driver say so when
  // they are asked to open.
  if (!fileFacts.found && fileFacts.error == 0) return false;
  // The folder by its own name: without the closing separator, except at a drive's root.
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') &&
      folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  DeviceResult trusted = TrustedWithDriver(folder, security_.Examine(folder));
  if (trusted.Succeeded()) trusted = TrustedWithDriver(file, fileFacts);
  if (trusted.Succeeded()) return true;
  log_.RecordChange(LogEvent(LogEventKind::kPortDriverNotInstalled, {file, trusted.Why()}));
  return false;
}

}  // namespace kelvo
