/*
 * Checks how a display identifier string is read into a choice of serial port or USB device,
 * command set, character table, speed and refusal message. ReadSerialIdentifier is tested on its
 * own first. ReadDisplayIdentifier is then tested to keep the text as given, to agree with
 * DisplayKindOf on the kind, and to carry the same serial choice. Each test walks a table of cases
 * and tags every failed expectation with its input, so a failing row can be found in the output.
 */
#include "display/DisplayIdentifier.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvo {
namespace {

// The expected values show that only a name at the start picks the command set. "Kassa CD5220
// comport 3" still reads as Epson with port 3. A port is read only when nothing but options
// follows the number: "comport 3 extra" and "comport x /19200" give no port, and the speed stays
// 9600.
TEST(ReadSerialIdentifier, Cases) {
  using Kind = CommandSetKind;
  using Table = CharacterTable;
  // A port of nullopt means no port was read. A table of nullopt means the display keeps its own
  // table. A speed of 9600 is what the expectations give whenever no speed option is accepted.
  const struct {
    std::string identifier;
    std::optional<int32_t> port;
    Kind kind;
    std::optional<Table> table;
    uint32_t speed;
  } cases[] = {
      // What identifiers always meant stays: Epson, 9600 bits/s, the display's own table.
      {"Epson kompatibel comport 3", 3, Kind::kEpson, std::nullopt, 9600},
      {"Epson kompatibel comport 10", 10, Kind::kEpson, std::nullopt, 9600},
      {"Kassa CD5220 comport 3", 3, Kind::kEpson, std::nullopt, 9600},
      {"comport 3 extra", std::nullopt, Kind::kEpson, std::nullopt, 9600},
      {"EPSON COMPORT 2 /9600", std::nullopt, Kind::kEpson, std::nullopt, 9600},
      {"comport x /19200", std::nullopt, Kind::kEpson, std::nullopt, 9600},
      // The names at the start pick the set, in any letters; options follow the number.
      {"CD5220 kompatibel comport 3 /19200 /TECKEN=858", 3, Kind::kCd5220, Table::k858, 19200},
      {"cd5220 kompatibel comport 4", 4, Kind::kCd5220, std::nullopt, 9600},
      {"Logic Controls kompatibel comport 2/tecken=865", 2, Kind::kLogicControls, Table::k865,
       9600},
      {"LOGIC CONTROLS kompatibel comport 1", 1, Kind::kLogicControls, std::nullopt, 9600},
      {"AEDEX kompatibel comport 1 / 4800", 1, Kind::kAedex, std::nullopt, 4800},
      {"Epson kompatibel comport 3 /115200 /Tecken=437", 3, Kind::kEpson, Table::k437, 115200},
      {"Epson kompatibel comport 3 /TECKEN = 850", 3, Kind::kEpson, Table::k850, 9600},
  };
  for (const auto& c : cases) {
    const SerialDisplayChoice choice = ReadSerialIdentifier(c.identifier);
    EXPECT_EQ(choice.port, c.port) << c.identifier;
    EXPECT_EQ(choice.commandSet.Kind(), c.kind) << c.identifier;
    EXPECT_EQ(choice.commandSet.ChosenTable(), c.table) << c.identifier;
    EXPECT_EQ(choice.bitsPerSecond, c.speed) << c.identifier;
    // None of these cases is refused, not even those that yield no port, so a missing port on its
    // own is not a refusal.
    EXPECT_EQ(choice.refused, "") << c.identifier;
  }
}

// Every options suffix follows the same accepted prefix, so each refusal text can come only from
// its options. The /14400 case expects a refusal even though 14400 lies inside the range its
// message names.
TEST(ReadSerialIdentifier, OptionsItDoesNotUnderstandRefuseTheIdentifier) {
  const struct {
    std::string options, refused;
  } cases[] = {
      {"/14400", "unknown speed /14400 (1200 to 115200 bits per second)"},
      {"/0", "unknown speed /0 (1200 to 115200 bits per second)"},
      {"/TECKEN=1252", "unknown character table /TECKEN=1252 (437, 850, 858 or 865)"},
      {"/TECKEN=", "unknown character table /TECKEN= (437, 850, 858 or 865)"},
      {"/19200/9600", "the speed is given twice"},
      {"/TECKEN=850/TECKEN=858", "the character table is given twice"},
      {"/snabb", "unknown option /snabb"},
      {"/19200/", "an empty option (a \"/\" with nothing after it)"},
  };
  for (const auto& c : cases) {
    const SerialDisplayChoice choice =
        ReadSerialIdentifier("CD5220 kompatibel comport 3 " + c.options);
    EXPECT_EQ(choice.refused, c.refused) << c.options;
  }
}

// A display named by its USB device: the identity with its options; the identifiers above keep
// their meaning, and one with "comport" never names a device.
TEST(ReadSerialIdentifier, ByUsbIdentity) {
  using Kind = CommandSetKind;
  // A usb of nullopt together with a refusal text means the USB identity was rejected. The last
  // case expects no usb and no refusal, because the word "comport" takes precedence.
  const struct {
    std::string identifier;
    std::optional<UsbIdentity> usb;
    Kind kind;
    std::optional<CharacterTable> table;
    uint32_t speed;
    std::string refused;
  } cases[] = {
      {"CD5220 kompatibel USB VID_0416&PID_F012", UsbIdentity{0x0416, 0xF012, ""}, Kind::kCd5220,
       std::nullopt, 9600, ""},
      {"Epson kompatibel usb  vid_04b8&pid_0e15&SN=A1b2 /19200 /TECKEN=858",
       UsbIdentity{0x04B8, 0x0E15, "A1b2"}, Kind::kEpson, CharacterTable::k858, 19200, ""},
      {"AEDEX kompatibel USB VID_0416&PID_F012&SN=7/4800", UsbIdentity{0x0416, 0xF012, "7"},
       Kind::kAedex, std::nullopt, 4800, ""},
      {"Epson kompatibel USB VID_0416&PID_F01", std::nullopt, Kind::kEpson, std::nullopt, 9600,
       "VID_vvvv&PID_pppp (four hexadecimal digits each) must follow USB"},
      {"Epson kompatibel USB VID_04G6&PID_F012", std::nullopt, Kind::kEpson, std::nullopt, 9600,
       "VID_vvvv&PID_pppp (four hexadecimal digits each) must follow USB"},
      {"Epson kompatibel USB VID_0416&PID_F012&SN=", std::nullopt, Kind::kEpson, std::nullopt, 9600,
       "an empty serial number after &SN="},
      {"Epson kompatibel USB VID_0416&PID_F012 (COM7)", std::nullopt, Kind::kEpson, std::nullopt,
       9600, "unknown text after the USB identity:  (COM7)"},
      {"Epson kompatibel USB VID_0416&PID_F012 /9601", std::nullopt, Kind::kEpson, std::nullopt,
       9600, "unknown speed /9601 (1200 to 115200 bits per second)"},
      // "comport" wins: such an identifier always meant a port.
      {"Epson kompatibel USB VID_0416&PID_F012 comport 3", std::nullopt, Kind::kEpson, std::nullopt,
       9600, ""},
  };
  for (const auto& c : cases) {
    const SerialDisplayChoice choice = ReadSerialIdentifier(c.identifier);
    EXPECT_EQ(choice.usb, c.usb) << c.identifier;
    EXPECT_EQ(choice.refused, c.refused) << c.identifier;
    // For rows without a USB identity, only usb and refused are compared. Port, kind and speed go
    // unchecked for those rows, which is why the "comport wins" row has its port checked
    // separately below.
    if (!c.usb) continue;
    EXPECT_EQ(choice.port, std::nullopt) << c.identifier;
    EXPECT_EQ(choice.commandSet.Kind(), c.kind) << c.identifier;
    EXPECT_EQ(choice.commandSet.ChosenTable(), c.table) << c.identifier;
    EXPECT_EQ(choice.bitsPerSecond, c.speed) << c.identifier;
  }
  // The identifier carries a USB identity, yet it reads as port 3 with no device.
  EXPECT_EQ(ReadSerialIdentifier("Epson kompatibel USB VID_0416&PID_F012 comport 3").port, 3);
}

// One reading gives the kind, the text and the serial display's choice together; the words that
// decide the kind count only outside a USB device's serial number.
TEST(ReadDisplayIdentifier, KindTextAndSerialChoiceFromOneReading) {
  using InCharge = DisplayInCharge;
  // In the expectations, the serial number "xSharp" is refused for holding "sharp" and "comport7"
  // for holding "comport", while the kind stays kSerial. Words that decide the kind therefore only
  // count outside the serial number. "Kassa USB", with no VID/PID, falls to kOpos.
  const struct {
    std::string identifier;
    InCharge kind;
    std::optional<int32_t> port;
    std::optional<UsbIdentity> usb;
    std::string refused;
  } cases[] = {
      {"Epson kompatibel comport 3", InCharge::kSerial, 3, std::nullopt, ""},
      {"EPSON COMPORT 2", InCharge::kSerial, std::nullopt, std::nullopt, ""},
      {"Sharp UP-V5500", InCharge::kSharp, std::nullopt, std::nullopt, ""},
      {"LineDisplay1", InCharge::kOpos, std::nullopt, std::nullopt, ""},
      {"AEDEX kompatibel USB vid_0416&pid_f012&SN=A1", InCharge::kSerial, std::nullopt,
       UsbIdentity{0x0416, 0xF012, "A1"}, ""},
      {"Epson kompatibel USB VID_0416&PID_F012&SN=xSharp", InCharge::kSerial, std::nullopt,
       std::nullopt,
       "the serial number after &SN= cannot be used in an identifier: it holds \"sharp\""},
      {"Epson kompatibel USB VID_0416&PID_F012&SN=comport7", InCharge::kSerial, std::nullopt,
       std::nullopt,
       "the serial number after &SN= cannot be used in an identifier: it holds \"comport\""},
      {"Epson kompatibel USB VID_0416&PID_F012 comport 3", InCharge::kSerial, 3, std::nullopt, ""},
      {"Kassa USB", InCharge::kOpos, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // The trace labels every expectation in this iteration with the identifier, including those
    // that do not stream it themselves.
    SCOPED_TRACE(c.identifier);
    const DisplayIdentifier read = ReadDisplayIdentifier(c.identifier);
    EXPECT_EQ(read.text, c.identifier);
    EXPECT_EQ(read.kind, c.kind);
    // Comparing with DisplayKindOf ensures the one-pass reading and the separate kind lookup never
    // disagree for any of these inputs.
    EXPECT_EQ(read.kind, DisplayKindOf(c.identifier));
    EXPECT_EQ(read.serial.port, c.port);
    EXPECT_EQ(read.serial.usb, c.usb);
    EXPECT_EQ(read.serial.refused, c.refused);
  }
}

}  // namespace
}  // namespace kelvo
