#include "display/UsbDisplayPort.h"

#include <algorithm>

#include "platform/TextUtils.h"

namespace kelvo {

UsbDisplayPort FindUsbDisplayPort(const UsbIdentity& identity,
                                  const std::vector<UsbSerialPort>& present) {
  std::vector<int32_t> matching;
  for (const UsbSerialPort& port : present) {
    if (port.vendorId == identity.vendorId && port.productId == identity.productId &&
        (identity.serialNumber.empty() ||
         LowerCase(port.serialNumber) == LowerCase(identity.serialNumber))) {
      matching.push_back(port.portNumber);
    }
  }
  std::sort(matching.begin(), matching.end());
  matching.erase(std::unique(matching.begin(), matching.end()), matching.end());
  UsbDisplayPort found;
  if (matching.empty()) {
    found.note = "no USB device " + identity.Text() + " is present";
    return found;
  }
  found.port = matching.front();
  if (matching.size() > 1) {
    std::string ports;
    for (const int32_t port : matching) {
      ports += (ports.empty() ? "COM" : ", COM") + std::to_string(port);
    }
    found.note = std::to_string(matching.size()) + " USB devices " + identity.Text() +
                 " are present (" + ports + "): COM" + std::to_string(*found.port) +
                 " is used, the lowest; give &SN= to choose";
  }
  return found;
}

}  // namespace kelvo
