#include "tests/support/FakePortDevice.h"

#include <cstdio>

namespace kelvo {

namespace {
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorInvalidDeviceHandle = 6;  // ERROR_INVALID_HANDLE
}  // namespace

PortDevice::Handle FakePortDevice::Open(const std::string& name, uint32_t desiredAccess,
                                        uint32_t shareMode, uint32_t creationDisposition,
                                        uint32_t flagsAndAttributes) {
  const std::string call = "CreateFileA(\"" + name + "\", " + FakeSystemLog::Hex(desiredAccess) +
                           ", " + std::to_string(shareMode) + ", " +
                           std::to_string(creationDisposition) + ", " +
                           FakeSystemLog::Hex(flagsAndAttributes) + ")";
  uint32_t error = 0;
  if (!openErrors.empty()) {
    error = openErrors.front();
    openErrors.pop_front();
  }
  if (error != 0 && error != kErrorAlreadyExists) {
    log_.lastError = error;
    log_.Record(call + " -> failed " + std::to_string(error));
    return kInvalidHandle;
  }
  if (error != 0) log_.lastError = error;
  const Handle handle = nextHandle_++;
  log_.Record(call + " -> " + std::to_string(handle));
  return handle;
}

bool FakePortDevice::Control(Handle device, uint32_t controlCode, const void* input,
                             uint32_t inputSize, void* output, uint32_t outputSize,
                             uint32_t& bytesReturned) {
  const auto* bytes = static_cast<const uint8_t*>(input);
  std::vector<uint8_t> inputBytes(bytes, bytes + inputSize);
  std::string call =
      "DeviceIoControl(" + std::to_string(device) + ", " + FakeSystemLog::Hex(controlCode) + ",";
  for (uint8_t byte : inputBytes) {
    char text[4];
    std::snprintf(text, sizeof text, " %02X", byte);
    call += text;
  }
  call += ", " + std::to_string(outputSize) + ")";
  bytesReturned = 0;
  // Only handles this device gave out reach it.
  const bool known = device >= kFirstHandle && device < nextHandle_;
  uint32_t error = known ? 0 : kErrorInvalidDeviceHandle;
  if (known && !controlErrors.empty()) {
    error = controlErrors.front();
    controlErrors.pop_front();
  }
  if (error != 0) log_.lastError = error;
  log_.Record(call + (error == 0 ? " -> true" : " -> failed " + std::to_string(error)));
  requests_.push_back(Request{device, controlCode, std::move(inputBytes), output != nullptr,
                              outputSize, log_.Entries().back().atMs});
  return error == 0;
}

void FakePortDevice::ClearLastError() {
  log_.lastError = 0;
  log_.Record("SetLastError(0)");
}

}  // namespace kelvo
