#include "platform/win32/Win32PlatformInfo.h"

#include <windows.h>

namespace kelvo {

uint32_t Win32PlatformInfo::PlatformId() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // Every system this program runs on answers; a failure would leave 0, which is not NT.
  GetVersionExA(&info);
  return info.dwPlatformId;
}

}  // namespace kelvo
