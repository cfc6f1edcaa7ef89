#pragma once

#include "platform/PlatformInfo.h"

namespace kelvo {

class Win32PlatformInfo : public PlatformInfo {
 public:
  uint32_t PlatformId() override;
};

}  // namespace kelvo
