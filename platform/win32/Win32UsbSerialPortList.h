#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/UsbSerialPorts.h"

namespace kelvo {

// The USB COM ports present now, from SetupAPI's device list: the present devices that offer the
// COM-port device interface, and those of the Ports setup class (the class Windows' own device
// manager lists ports under), each device once. A device counts when its instance identity or
// one of its hardware identities begins "USB\VID_xxxx&PID_yyyy" and its registry key names its
// port (PortName "COM7"). Nothing is opened, so a port in use is not disturbed. Use the object on
// one thread at a time.
class Win32UsbSerialPortList : public UsbSerialPortList {
 public:
  std::vector<UsbSerialPort> PresentPorts() override;
};

// The vendor and product of a USB device identity that begins "USB\VID_0416&PID_F012" (in any
// letters; what follows, such as "&REV_0100" or "\serial", does not matter); none for any other.
std::optional<UsbVendorProduct> UsbVendorProductOf(std::wstring_view deviceId);

// The serial number in a USB device's instance identity "USB\VID_0416&PID_F012\A1B2": its last
// part, unless that holds a '&' (Windows makes such a part up for a device without a serial
// number) or is missing; empty then.
std::wstring UsbSerialNumberOf(std::wstring_view instanceId);

}  // namespace kelvo
