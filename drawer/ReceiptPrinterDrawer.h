#pragma once

#include <cstdint>
#include <string>

#include "drawer/DrawerKind.h"
#include "platform/DeviceResult.h"
#include "platform/NetworkSender.h"
#include "platform/PrinterSpooler.h"
#include "platform/SerialDevice.h"

namespace kelvo {

// A drawer on a receipt printer's drawer port: it opens when the printer receives the drawer kick
// ESC p m t1 t2 (m the connector pin, t1 and t2 the pulse's on and off times in steps of 2 ms).
// The kick, and nothing else, goes to the printer the choice names: as one raw job through the
// spooler to a printer installed in Windows, over a TCP connection of its own to a network
// printer, or straight onto a COM port.
//
// Part of the drawer thread's devices: a printer that is off, missing, out of paper or unreachable
// holds that thread only. A network printer is given up kConnectTimeoutMs after the kick began
// when it has not taken the connection by then, the time it takes to find its name included,
// however many addresses the name has; a COM port whose printer takes nothing after
// kSerialWriteTimeoutMs.
class ReceiptPrinterDrawer {
 public:
  static constexpr uint32_t kConnectTimeoutMs = 300;
  static constexpr uint32_t kSerialWriteTimeoutMs = 500;
  static constexpr char kDocumentName[] =
      "Kassal\xE5"
      "da";

  // The serial device is opened for each kick and closed again.
  ReceiptPrinterDrawer(PrinterSpooler& spooler, NetworkSender& network, SerialDevice& serial)
      : spooler_(spooler), network_(network), serial_(serial) {}

  // The kick for a choice of one of the three printer kinds.
  static std::string KickBytes(const DrawerChoice& choice);

  // Sends the kick. Succeeds when the printer (or, for a printer installed in Windows, the
  // spooler) took it; a failed result says why, in the words of the spooler, the network sender
  // or the COM port ("Opening COM4: Error 2: ...", "the printer on COM3 took 0 of 5 bytes"). It is
  // for the caller to log. Raises nothing of its own.
  DeviceResult Open(const DrawerChoice& choice);

 private:
  PrinterSpooler& spooler_;
  NetworkSender& network_;
  SerialDevice& serial_;
};

}  // namespace kelvo
