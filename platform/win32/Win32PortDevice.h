#pragma once

#include <windows.h>

#include <vector>

#include "platform/PortDevice.h"
#include "platform/win32/Handles.h"

namespace kelvo {

// A device through CreateFileA and DeviceIoControl, synchronous. Keeps every handle it opened
// until it is destroyed, since a caller may hold on to any of them.
class Win32PortDevice : public PortDevice {
 public:
  Handle Open(const std::string& name, uint32_t desiredAccess, uint32_t shareMode,
              uint32_t creationDisposition, uint32_t flagsAndAttributes) override;
  bool Control(Handle device, uint32_t controlCode, const void* input, uint32_t inputSize,
               void* output, uint32_t outputSize, uint32_t& bytesReturned) override;
  void ClearLastError() override;
  uint32_t LastError() override;

 private:
  std::vector<UniqueHandle> opened_;
};

}  // namespace kelvo
