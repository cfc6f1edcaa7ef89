#pragma once

#include <cstdint>
#include <vector>

#include "platform/ComPortList.h"

namespace kelvo {

// The COM ports Windows knows of: the ports its serial drivers have registered under
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM (the built-in ports and the USB adapters plugged in), and
// the COM names among the system's DOS device names (QueryDosDevice), where virtual ports that
// register nowhere else appear. Nothing is opened, so a port in use, or a device on it, is not
// disturbed. (Wine lists only the ports it made itself, such as COM1 on /dev/ttyS0, not links a
// user has put into the prefix's dosdevices folder.)
class Win32ComPortList : public ComPortList {
 public:
  std::vector<int32_t> ExistingPorts() override;
};

}  // namespace kelvo
