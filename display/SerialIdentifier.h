#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/serial/SerialCommandSet.h"

namespace kelvo {

// A USB device as a display identifier names it: "VID_0416&PID_F012", with "&SN=..." when the
// serial number is given too.
struct UsbIdentity {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string serialNumber;  // empty: any device of that vendor and product

  // "VID_0416&PID_F012[&SN=A1B2]", hexadecimal in capitals.
  std::string Text() const;
  bool operator==(const UsbIdentity&) const = default;
};

// What a serial display identifier (one whose lower-cased text contains "comport", or that names
// a USB device, see NamesUsbDevice) asks for.
struct SerialDisplayChoice {
  std::optional<int32_t> port;     // the COM port's number; none when the identifier names none
  std::optional<UsbIdentity> usb;  // the USB device whose COM port it is, whatever its number
  SerialCommandSet commandSet;
  uint32_t bitsPerSecond = 9600;
  std::string refused;  // why the options are refused; empty when they are all understood
};

// The line speeds an identifier may ask for.
inline constexpr uint32_t kSerialDisplaySpeeds[] = {1200,  2400,  4800,  9600,
                                                    19200, 38400, 57600, 115200};

// Reads a serial display identifier:
//   <name> kompatibel comport <N>[ /<speed>][ /TECKEN=<table>]
// - The command set: an identifier that begins with "CD5220", "Logic Controls" or "AEDEX" (in any
//   letters) speaks that set; any other speaks Epson.
// - The port: the text after the word "comport" (in lower case, as written), blanks removed, up
//   to any "]", must be a whole number. An identifier that gives a number this way means what it
//   always meant: no options are looked for, 9600 bits/s and code page 437.
// - Options follow the number, each after a "/" (blanks anywhere are ignored): a speed in bits/s
//   (1200 to 115200, see kSerialDisplaySpeeds) and TECKEN= (in any letters) with 437, 850, 858
//   or 865, the display's character table. Each at most once. Before this syntax such an
//   identifier had no port number at all, so no identifier that worked changes its meaning. An
//   option that is not understood refuses the whole identifier (refused says why): the display
//   is then not connected rather than driven with a guess.
// Or, naming the USB device rather than its port, which the system may number anew after a
// replug (an identifier without "comport"):
//   <name> kompatibel USB VID_<vvvv>&PID_<pppp>[&SN=<serial>][ /<speed>][ /TECKEN=<table>]
// - The word "USB" (in any letters) and, after blanks, the device's vendor and product as
//   Windows' hardware identity writes them (four hexadecimal digits each, in any letters), and
//   optionally its serial number (up to the next blank or "/"); the options as above. Anything
//   else after the word refuses the identifier.
SerialDisplayChoice ReadSerialIdentifier(const std::string& identifier);

// Whether the identifier names a USB device ("... kompatibel USB VID_..."), rightly written or not.
bool NamesUsbDevice(const std::string& identifier);

}  // namespace kelvo
