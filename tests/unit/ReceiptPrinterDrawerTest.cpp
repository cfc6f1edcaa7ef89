#include "drawer/ReceiptPrinterDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeNetworkSender.h"
#include "tests/support/FakePrinterSpooler.h"
#include "tests/support/FakeSerialDevice.h"

namespace kelvo {
namespace {

TEST(ReceiptPrinterDrawerTest, TheKickIsEscPWithTheConnectorAndThePulse) {
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"SKRIVARE:K", {'\x1B', 'p', '\x00', '\x19', '\xFA'}},
      {"SKRIVARE/STIFT5:K", {'\x1B', 'p', '\x01', '\x19', '\xFA'}},
      {"N\xC4TSKRIVARE/PULS=100-400:h", {'\x1B', 'p', '\x00', '\x32', '\xC8'}},
      {"SERIELL/STIFT5/PULS=0-510:COM1", {'\x1B', 'p', '\x01', '\x00', '\xFF'}},
      {"SKRIVARE/PULS=51-3:K", {'\x1B', 'p', '\x00', '\x19', '\x01'}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReceiptPrinterDrawer::KickBytes(ParseDrawerChoice(c.text)), c.bytes) << c.text;
  }
}

class ReceiptPrinterDrawerRoutes : public ::testing::Test {
 protected:
  // Sends the kick for text; why it failed, empty when the printer took it.
  std::string Open(const std::string& text) {
    const DeviceResult sent = drawer.Open(ParseDrawerChoice(text));
    EXPECT_EQ(sent.Succeeded(), sent.Why().empty()) << sent.Why();
    return sent.Why();
  }

  const std::string kick{'\x1B', 'p', '\x00', '\x19', '\xFA'};
  FakeMessagePump pump;
  FakePrinterSpooler spooler;
  FakeNetworkSender network;
  FakeSerialDevice serial{pump};
  ReceiptPrinterDrawer drawer{spooler, network, serial};
};

TEST_F(ReceiptPrinterDrawerRoutes, AnInstalledPrinterGetsOneRawJobOfTheKickAlone) {
  spooler.printers = {"Kvitto"};
  EXPECT_EQ(Open("SKRIVARE:Kvitto"), "");
  ASSERT_EQ(spooler.jobs.size(), 1u);
  EXPECT_EQ(spooler.jobs[0].printer, "Kvitto");
  EXPECT_EQ(spooler.jobs[0].bytes, kick);

  EXPECT_EQ(Open("SKRIVARE:Borta"), "OpenPrinter: Error 1801: The printer name is invalid.");
  spooler.refusal = "StartDocPrinter: Error 1906: The printer has been deleted.";
  EXPECT_EQ(Open("SKRIVARE:Kvitto"), spooler.refusal);
  EXPECT_EQ(spooler.jobs.size(), 1u);
}

TEST_F(ReceiptPrinterDrawerRoutes, ANetworkPrinterGetsTheKickOverItsOwnConnection) {
  network.listening = {"10.0.0.5:9100", "10.0.0.6:9101"};
  network.silent = {"10.0.0.9"};
  EXPECT_EQ(Open("N\xC4TSKRIVARE:10.0.0.5"), "");
  EXPECT_EQ(Open("N\xC4TSKRIVARE:10.0.0.6:9101"), "");
  ASSERT_EQ(network.deliveries.size(), 2u);
  EXPECT_EQ(network.deliveries[0].bytes, kick);
  EXPECT_EQ(network.deliveries[0].connectTimeoutMs, ReceiptPrinterDrawer::kConnectTimeoutMs);
  EXPECT_EQ(network.deliveries[1].port, 9101);

  EXPECT_EQ(Open("N\xC4TSKRIVARE:10.0.0.5:9200"),
            "connecting to 10.0.0.5:9200: Error 10061: the connection was refused");
  EXPECT_EQ(Open("N\xC4TSKRIVARE:10.0.0.9"),
            "connecting to 10.0.0.9:9100: no answer within 300 ms");
}

TEST_F(ReceiptPrinterDrawerRoutes, AComPortGetsTheKickWithThePrintersLineSettings) {
  EXPECT_EQ(Open("SERIELL/19200:COM3"), "");
  EXPECT_EQ(serial.OpenedName(), "\\\\.\\COM3");
  EXPECT_EQ(serial.Written(), kick);
  EXPECT_FALSE(serial.IsOpen()) << "closed again after the kick";
  ASSERT_EQ(serial.LineSettingsWritten().size(), 1u);
  const SerialDevice::LineSettings& line = serial.LineSettingsWritten()[0];
  EXPECT_EQ(line.baudRate, 19200u);
  EXPECT_EQ(line.byteSize, 8);
  EXPECT_EQ(line.parity, 0);
  EXPECT_EQ(line.stopBits, 0);
  EXPECT_EQ(line.dtrControl, SerialDevice::DtrControl::kEnable);
  EXPECT_EQ(line.rtsControl, SerialDevice::RtsControl::kEnable);
  EXPECT_FALSE(line.outxCtsFlow);

  serial.FailOpen(true);
  EXPECT_EQ(Open("SERIELL:COM4"),
            "Opening COM4: Error 2: The system cannot find the file specified.");
  serial.FailOpenWith("Error 5: Access is denied.");
  EXPECT_EQ(Open("SERIELL:COM14"), "Opening COM14: Error 5: Access is denied.");
  serial.FailOpen(false);
  // A printer that is off with its flow control held takes nothing within the write's time-out.
  serial.StallWrites();
  EXPECT_EQ(Open("SERIELL:COM3"), "the printer on COM3 took 0 of 5 bytes");
  EXPECT_FALSE(serial.IsOpen());
}

}  // namespace
}  // namespace kelvo
