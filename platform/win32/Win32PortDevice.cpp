#include "platform/win32/Win32PortDevice.h"

namespace kelvo {

PortDevice::Handle Win32PortDevice::Open(const std::string& name, uint32_t desiredAccess,
                                         uint32_t shareMode, uint32_t creationDisposition,
                                         uint32_t flagsAndAttributes) {
  HANDLE handle = CreateFileA(name.c_str(), desiredAccess, shareMode, nullptr, creationDisposition,
                              flagsAndAttributes, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    // Keeping the handle must not disturb the last error the caller is about to read.
    const DWORD error = GetLastError();
    opened_.emplace_back(handle);
    SetLastError(error);
  }
  return reinterpret_cast<Handle>(handle);
}

bool Win32PortDevice::Control(Handle device, uint32_t controlCode, const void* input,
                              uint32_t inputSize, void* output, uint32_t outputSize,
                              uint32_t& bytesReturned) {
  DWORD returned = 0;
  const BOOL ok =
      DeviceIoControl(reinterpret_cast<HANDLE>(device), controlCode, const_cast<void*>(input),
                      inputSize, output, outputSize, &returned, nullptr);
  bytesReturned = returned;
  return ok != FALSE;
}

void Win32PortDevice::ClearLastError() { SetLastError(0); }

uint32_t Win32PortDevice::LastError() { return GetLastError(); }

}  // namespace kelvo
