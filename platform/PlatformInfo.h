#pragma once

#include <cstdint>

namespace kelvo {

// Which family of Windows the program runs on. Only the NT family keeps user programs away from
// the processor's I/O ports; elsewhere the program may write them itself.
class PlatformInfo {
 public:
  static constexpr uint32_t kPlatformNT = 2;  // VER_PLATFORM_WIN32_NT

  virtual ~PlatformInfo() = default;

  // The platform id of the operating system's version information.
  virtual uint32_t PlatformId() = 0;
};

}  // namespace kelvo
