#pragma once

#include "platform/ProcessInfo.h"

namespace kelvo {

class Win32ProcessInfo : public ProcessInfo {
 public:
  std::string ModuleFileName() override;
  std::vector<std::string> Arguments() override;
  std::string UserName() override;
};

}  // namespace kelvo
