#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvo {

// The COM ports the system knows of, for the settings panel to offer their display identifiers.
// Asked on a worker thread (the panel's lists'), never the window's; one object may be used from
// any one thread at a time. A port is listed whether or not some program has it open.
class ComPortList {
 public:
  virtual ~ComPortList() = default;

  // The ports' numbers (3 for COM3), ascending, each once; empty when there are none or the
  // system cannot say.
  virtual std::vector<int32_t> ExistingPorts() = 0;
};

// The number of a COM port's device name: "COM3" (in any letters) is 3; any other name, "COM0",
// "COM03" and "\\.\COM3" included, gives none.
std::optional<int32_t> ComPortNumber(std::string_view name);

}  // namespace kelvo
