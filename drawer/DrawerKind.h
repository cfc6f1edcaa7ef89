#pragma once

#include <cstdint>
#include <string>

namespace kelvo {

// The kinds of cash drawer, as the drawer field names them; the field's text is compared
// case-sensitively.
//
// The kinds of the drawer's own hardware, by their whole text:
//   "OLIVETTI"        an Olivetti drawer on I/O port 0x4B8
//   "OLIVETTIVX"      an Olivetti VX drawer on the same port
//   "SHARPUPV5500D1"  drawer 1 of a Sharp UP-V5500 terminal, through its drawer library
//   "SHARPUPV5500D2"  drawer 2 of the same
//
// A drawer on a receipt printer's drawer port opens when the printer receives the drawer kick
// (ESC p). The text names how the printer is reached, then, after a colon, which printer:
//   "SKRIVARE:<name>"                a printer installed in Windows, by its queue name
//   "NÄTSKRIVARE:<host>[:<port>]"    a network printer not installed in Windows (raw TCP, port
//                                    9100 unless given), by its name or IPv4 address
//   "NÄTSKRIVARE:[<address>][:<port>]"  the same by an IPv6 address, in brackets:
//                                    "NÄTSKRIVARE:[fd00::12]:9100" (the host is the address
//                                    without them)
//   "SERIELL:<COMn>"                 a printer or a serial drawer trigger on a COM port
// and an OPOS CashDrawer device by its device name:
//   "OPOS:<device name>"
// Between the kind and the colon a printer kind takes options, each after a slash:
//   "/STIFT2" or "/STIFT5"   the connector pin the drawer hangs on (pin 2 unless given)
//   "/PULS=<on>-<off>"       the pulse's on and off times in milliseconds, 0 to 510 each (50-500
//                            unless given; the printer counts in steps of 2 ms)
//   "/<bits per second>"     SERIELL only: the line's speed (9600 unless given)
//   "/OPPEN=HÖG" or "/OPPEN=LÅG"  which level of the drawer port's pin 3 (the drawer's switch)
//                            means open (high unless given)
// as in "SKRIVARE/STIFT5:EPSON TM-T20II" or "SERIELL/19200/PULS=100-400:COM3". The texts cannot be
// taken for the kinds above, which hold no colon.
//
// "Används ej" and the empty text are no drawer; any other text names no kind, and neither does a
// text of the forms above with an option it does not know, a missing target, a port or a speed
// out of range, or a network printer's address with more than one colon outside brackets
// ("NÄTSKRIVARE:fd00::12:50" may be fd00::12 on port 50 or fd00::12:50 on port 9100: the text
// does not say, so it is refused rather than guessed, and the choice's whyUnknown says to use
// brackets).
enum class DrawerKind {
  kNone,
  kOlivetti,
  kOlivettiVx,
  kSharp1,
  kSharp2,
  kWindowsPrinter,
  kNetworkPrinter,
  kSerialPort,
  kOposCashDrawer,
  kUnknown
};

// The drawer field's text for no cash drawer (code page 1252).
inline constexpr char kNoDrawer[] = "Anv\xE4nds ej";

// The drawer field's first entries, in their order: no drawer, then the kinds of the drawer's own
// hardware.
struct FixedDrawer {
  const char* text;
  DrawerKind kind;
};
inline constexpr FixedDrawer kFixedDrawers[] = {{kNoDrawer, DrawerKind::kNone},
                                                {"OLIVETTI", DrawerKind::kOlivetti},
                                                {"OLIVETTIVX", DrawerKind::kOlivettiVx},
                                                {"SHARPUPV5500D1", DrawerKind::kSharp1},
                                                {"SHARPUPV5500D2", DrawerKind::kSharp2}};

// The connector pin of a receipt printer's drawer port; the value is the kick's m.
enum class DrawerPin : uint8_t { kPin2 = 0, kPin5 = 1 };

// Which level of the drawer port's pin 3, the drawer's switch, means that the drawer is open. The
// printer holds the pin high through a resistor and the drawer's switch pulls it to ground, so a
// drawer whose switch closes when the drawer shuts reads high while open: the usual wiring, and
// the default.
enum class DrawerOpenLevel : uint8_t { kHigh, kLow };

// A drawer field's text, read once.
struct DrawerChoice {
  DrawerKind kind = DrawerKind::kNone;
  // The printer's queue name, the network printer's host, the COM port ("COM3"), the OPOS
  // device's name.
  std::string target;
  uint16_t networkPort = 9100;
  uint32_t bitsPerSecond = 9600;
  DrawerPin pin = DrawerPin::kPin2;
  // The pulse, in the printer's steps of 2 ms.
  uint8_t onSteps = 25;
  uint8_t offSteps = 250;
  DrawerOpenLevel openLevel = DrawerOpenLevel::kHigh;
  // For a text that names no kind, why, where more can be said than that (empty otherwise).
  std::string whyUnknown;
};

DrawerChoice ParseDrawerChoice(const std::string& text);

// The field's text that chooses the printer installed in Windows under name.
std::string WindowsPrinterChoice(const std::string& name);

}  // namespace kelvo
