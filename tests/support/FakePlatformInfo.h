#pragma once

#include <cstdint>

#include "platform/PlatformInfo.h"

namespace kelvo {

// A platform id set by the test; the NT family unless told otherwise.
class FakePlatformInfo : public PlatformInfo {
 public:
  uint32_t platformId = kPlatformNT;

  uint32_t PlatformId() override { return platformId; }
};

}  // namespace kelvo
