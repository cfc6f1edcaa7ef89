#include "drawer/DrawerKind.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvo {
namespace {

TEST(DrawerKindTest, TextsNameTheirKindsAndOptions) {
  using enum DrawerKind;
  const struct {
    std::string text;
    DrawerKind kind;
    std::string target;
    uint16_t port;
    uint32_t speed;
    DrawerPin pin;
    uint8_t on, off;
  } cases[] = {
      {"", kNone, "", 9100, 9600, DrawerPin::kPin2, 25, 250},
      {"Anv\xE4nds ej", kNone, "", 9100, 9600, DrawerPin::kPin2, 25, 250},
      {"OLIVETTI", kOlivetti, "", 9100, 9600, DrawerPin::kPin2, 25, 250},
      {"OLIVETTIVX", kOlivettiVx, "", 9100, 9600, DrawerPin::kPin2, 25, 250},
      {"SHARPUPV5500D1", kSharp1, "", 9100, 9600, DrawerPin::kPin2, 25, 250},
      {"SHARPUPV5500D2", kSharp2, "", 9100, 9600, DrawerPin::kPin2, 25, 250},
      {"SKRIVARE:EPSON TM-T20II Receipt", kWindowsPrinter, "EPSON TM-T20II Receipt", 9100, 9600,
       DrawerPin::kPin2, 25, 250},
      {"SKRIVARE:\\\\kassa\\kvitto:2", kWindowsPrinter, "\\\\kassa\\kvitto:2", 9100, 9600,
       DrawerPin::kPin2, 25, 250},
      {"SKRIVARE/STIFT5:Kvitto", kWindowsPrinter, "Kvitto", 9100, 9600, DrawerPin::kPin5, 25, 250},
      {"SKRIVARE/STIFT5/PULS=100-400:Kvitto", kWindowsPrinter, "Kvitto", 9100, 9600,
       DrawerPin::kPin5, 50, 200},
      {"SKRIVARE/PULS=0-510/STIFT2:K", kWindowsPrinter, "K", 9100, 9600, DrawerPin::kPin2, 0, 255},
      {"N\xC4TSKRIVARE:192.168.1.50", kNetworkPrinter, "192.168.1.50", 9100, 9600, DrawerPin::kPin2,
       25, 250},
      {"N\xC4TSKRIVARE/STIFT5:kvitto.butik:9101", kNetworkPrinter, "kvitto.butik", 9101, 9600,
       DrawerPin::kPin5, 25, 250},
      // An IPv6 address in brackets, with or without a port; the host is the address alone.
      {"N\xC4TSKRIVARE:[fd00::12]", kNetworkPrinter, "fd00::12", 9100, 9600, DrawerPin::kPin2, 25,
       250},
      {"N\xC4TSKRIVARE:[fd00::12]:9101", kNetworkPrinter, "fd00::12", 9101, 9600, DrawerPin::kPin2,
       25, 250},
      {"N\xC4TSKRIVARE/STIFT5:[::1]:65535", kNetworkPrinter, "::1", 65535, 9600, DrawerPin::kPin5,
       25, 250},
      {"N\xC4TSKRIVARE:[fe80::1%12]", kNetworkPrinter, "fe80::1%12", 9100, 9600, DrawerPin::kPin2,
       25, 250},
      {"N\xC4TSKRIVARE:[192.168.1.50]:9100", kNetworkPrinter, "192.168.1.50", 9100, 9600,
       DrawerPin::kPin2, 25, 250},
      {"SERIELL:COM3", kSerialPort, "COM3", 9100, 9600, DrawerPin::kPin2, 25, 250},
      {"SERIELL/19200/STIFT5:com12", kSerialPort, "com12", 9100, 19200, DrawerPin::kPin5, 25, 250},
      {"OPOS:CashDrawer1", kOposCashDrawer, "CashDrawer1", 9100, 9600, DrawerPin::kPin2, 25, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DrawerChoice choice = ParseDrawerChoice(c.text);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.target, c.target);
    EXPECT_EQ(choice.networkPort, c.port);
    EXPECT_EQ(choice.bitsPerSecond, c.speed);
    EXPECT_EQ(choice.pin, c.pin);
    EXPECT_EQ(choice.onSteps, c.on);
    EXPECT_EQ(choice.offSteps, c.off);
  }
}

// Which level of pin 3 means open: high unless the text says otherwise, on every printer kind,
// wherever the option stands among the others.
TEST(DrawerKindTest, TheOpenLevelIsHighUnlessTheTextSaysLow) {
  using enum DrawerOpenLevel;
  const struct {
    const char* text;
    DrawerKind kind;
    DrawerOpenLevel level;
  } cases[] = {
      {"N\xC4TSKRIVARE:127.0.0.1:9100", DrawerKind::kNetworkPrinter, kHigh},
      {"N\xC4TSKRIVARE/OPPEN=L\xC5G:127.0.0.1:9100", DrawerKind::kNetworkPrinter, kLow},
      {"N\xC4TSKRIVARE/OPPEN=H\xD6G:[::1]", DrawerKind::kNetworkPrinter, kHigh},
      {"SERIELL/19200/OPPEN=L\xC5G/STIFT5:COM3", DrawerKind::kSerialPort, kLow},
      {"SKRIVARE/OPPEN=L\xC5G:Kvitto", DrawerKind::kWindowsPrinter, kLow},
      {"SKRIVARE/OPPEN=L\xC5G/OPPEN=H\xD6G:Kvitto", DrawerKind::kWindowsPrinter, kHigh},
      {"OPOS:Kassa", DrawerKind::kOposCashDrawer, kHigh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DrawerChoice choice = ParseDrawerChoice(c.text);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.openLevel, c.level);
  }
  EXPECT_EQ(ParseDrawerChoice("SERIELL/19200/OPPEN=L\xC5G/STIFT5:COM3").pin, DrawerPin::kPin5);
}

// Near misses name no kind: such a drawer does nothing (and the log says so).
TEST(DrawerKindTest, TextsThatMustNotMatch) {
  for (const char* text : {"olivetti",
                           "OLIVETTI ",
                           " OLIVETTI",
                           "OLIVETTIV",
                           "SHARPUPV5500D3",
                           "sharpupv5500d1",
                           "anv\xE4nds ej",
                           "SKRIVARE",
                           "SKRIVARE:",
                           "skrivare:Kvitto",
                           "SKRIVARE :Kvitto",
                           "SKRIVARE/STIFT3:Kvitto",
                           "SKRIVARE/PULS=600-100:Kvitto",
                           "SKRIVARE/PULS=50:Kvitto",
                           "SKRIVARE/PULS=a-b:Kvitto",
                           "SKRIVARE/9600:Kvitto",
                           "SKRIVARE/:Kvitto",
                           "NATSKRIVARE:10.0.0.1",
                           "N\xC4TSKRIVARE:",
                           "N\xC4TSKRIVARE::9100",
                           "N\xC4TSKRIVARE:10.0.0.1:0",
                           "N\xC4TSKRIVARE:10.0.0.1:65536",
                           "N\xC4TSKRIVARE:10.0.0.1:x",
                           "N\xC4TSKRIVARE:[fd00::12",
                           "N\xC4TSKRIVARE:[fd00::12]:",
                           "N\xC4TSKRIVARE:[fd00::12]:0",
                           "N\xC4TSKRIVARE:[fd00::12]9100",
                           "N\xC4TSKRIVARE:[fd00::12]:9100:1",
                           "N\xC4TSKRIVARE:[fd00::12]]:9100",
                           "N\xC4TSKRIVARE:[]",
                           "N\xC4TSKRIVARE:[]:9100",
                           "N\xC4TSKRIVARE:kvitto]:9100",
                           "SERIELL:LPT1",
                           "SERIELL:COM",
                           "SERIELL:COM0",
                           "SERIELL:COM3 ",
                           "SERIELL/12345:COM3",
                           "OPOS/STIFT5:Kassa",
                           "OPOS/OPPEN=H\xD6G:Kassa",
                           "SKRIVARE/OPPEN=HOG:Kvitto",
                           "SKRIVARE/OPPEN=h\xF6g:Kvitto",
                           "SKRIVARE/OPPEN=:Kvitto",
                           "SKRIVARE/OPPEN:Kvitto",
                           "OPOS:",
                           "SKRIVARE2:Kvitto"}) {
    EXPECT_EQ(ParseDrawerChoice(text).kind, DrawerKind::kUnknown) << text;
  }
}

// An address with more than one colon outside brackets is an IPv6 address whose port, if any,
// cannot be told from it: "fd00::12:50" was taken as the host fd00::12 on port 50, a kick to
// another machine. It names no kind, and says to use brackets; other texts that name no kind say
// nothing more.
TEST(DrawerKindTest, AnIpv6AddressWithoutBracketsIsRefusedWithTheWayToWriteIt) {
  for (const char* text : {"N\xC4TSKRIVARE:fd00::12:50", "N\xC4TSKRIVARE:fd00::12",
                           "N\xC4TSKRIVARE/STIFT5:::1", "N\xC4TSKRIVARE:kvitto:9100:1"}) {
    const DrawerChoice choice = ParseDrawerChoice(text);
    EXPECT_EQ(choice.kind, DrawerKind::kUnknown) << text;
    EXPECT_EQ(choice.whyUnknown,
              "an IPv6 address goes in brackets, as in N\xC4TSKRIVARE:[fd00::12] or "
              "N\xC4TSKRIVARE:[fd00::12]:9100")
        << text;
  }
  for (const char* text :
       {"N\xC4TSKRIVARE:[fd00::12]:x", "N\xC4TSKRIVARE:10.0.0.1:x", "OLIVETTI2"}) {
    EXPECT_EQ(ParseDrawerChoice(text).whyUnknown, "") << text;
  }
}

TEST(DrawerKindTest, AnInstalledPrintersChoiceNamesIt) {
  const std::string text = WindowsPrinterChoice("EPSON TM-T88V");
  EXPECT_EQ(text, "SKRIVARE:EPSON TM-T88V");
  EXPECT_EQ(ParseDrawerChoice(text).target, "EPSON TM-T88V");
}

}  // namespace
}  // namespace kelvo
