#pragma once

#include <windows.h>

namespace kelvo {

// The device classes of COM ports, as Windows names them (the SDK declares the interface class
// only among its driver headers, and both only as GUIDs to define in one file, so they are here):
// the device interface that a COM port's driver offers (GUID_DEVINTERFACE_COMPORT), and the setup
// class "Ports" that the device manager lists ports under (GUID_DEVCLASS_PORTS).
inline constexpr GUID kComPortInterface = {
    0x86e0d1e0, 0x8089, 0x11d0, {0x9c, 0xe4, 0x08, 0x00, 0x3e, 0x30, 0x1f, 0x73}};
inline constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

}  // namespace kelvo
