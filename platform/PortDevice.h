#pragma once

#include <cstdint>
#include <string>

namespace kelvo {

// A device opened by name and driven with device control requests, call for call as the system
// offers it. The object owns every handle it opened and closes them when it is destroyed; handles
// are opaque values. Whether a call worked is read from the thread's last-error code, which the
// caller clears first where a stale code could mislead it.
class PortDevice {
 public:
  using Handle = uintptr_t;
  static constexpr Handle kInvalidHandle = ~Handle{0};  // INVALID_HANDLE_VALUE

  static constexpr uint32_t kGenericReadWrite = 0xC0000000;  // GENERIC_READ | GENERIC_WRITE
  static constexpr uint32_t kOpenExisting = 3;               // OPEN_EXISTING
  static constexpr uint32_t kAttributeNormal = 0x80;         // FILE_ATTRIBUTE_NORMAL

  virtual ~PortDevice() = default;

  // Opens name without security attributes or template; kInvalidHandle when it cannot.
  virtual Handle Open(const std::string& name, uint32_t desiredAccess, uint32_t shareMode,
                      uint32_t creationDisposition, uint32_t flagsAndAttributes) = 0;
  // Sends one request, synchronously. output may be null with outputSize 0; bytesReturned tells
  // how much the device put there.
  virtual bool Control(Handle device, uint32_t controlCode, const void* input, uint32_t inputSize,
                       void* output, uint32_t outputSize, uint32_t& bytesReturned) = 0;
  virtual void ClearLastError() = 0;
  virtual uint32_t LastError() = 0;
};

}  // namespace kelvo
