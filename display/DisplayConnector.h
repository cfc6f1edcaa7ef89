#pragma once

#include <string>

namespace kelvo {

// Connects the display an identifier names; true when it counts as connected. May dispatch
// messages while it tries.
class DisplayConnector {
 public:
  virtual ~DisplayConnector() = default;
  virtual bool ConnectDisplay(const std::string& identifier) = 0;
};

}  // namespace kelvo
