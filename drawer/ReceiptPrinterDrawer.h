#pragma once

#include <cstdint>
#include <string>

#include "drawer/DrawerAnswer.h"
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
//
// The printer also tells the drawer's state: asked DLE EOT 1 (10 04 01), it answers its status
// byte, whose bit 2 is the level of the drawer port's pin 3, the drawer's switch. A network
// printer is asked on a short connection of its own, as the kick is sent (its port is never held
// between requests: other programs print through it); a printer on a COM port on the line kept
// open from the kick on, for as long as the drawer is watched.
class ReceiptPrinterDrawer {
 public:
  static constexpr uint32_t kConnectTimeoutMs = 300;
  static constexpr uint32_t kSerialWriteTimeoutMs = 500;
  // How long the printer has to answer a status request once it has it.
  static constexpr uint32_t kStatusReadTimeoutMs = 300;
  static constexpr char kStatusRequest[] = {'\x10', '\x04', '\x01'};
  static constexpr char kDocumentName[] =
      "Kassal\xE5"
      "da";

  // The serial device is opened for a kick and closed again after it, unless the line is kept
  // open for the drawer's watch.
  ReceiptPrinterDrawer(PrinterSpooler& spooler, NetworkSender& network, SerialDevice& serial)
      : spooler_(spooler), network_(network), serial_(serial) {}
  ~ReceiptPrinterDrawer() { CloseLine(); }
  ReceiptPrinterDrawer(const ReceiptPrinterDrawer&) = delete;
  ReceiptPrinterDrawer& operator=(const ReceiptPrinterDrawer&) = delete;

  // The kick for a choice of one of the three printer kinds.
  static std::string KickBytes(const DrawerChoice& choice);
  // What a printer's answer to DLE EOT 1 says of a drawer whose pin 3 reads level when open. A
  // status byte has its fixed bits right (bits 0 and 7 zero, bits 1 and 4 one); anything else
  // is no answer.
  static DrawerAnswer ReadStatus(const std::string& answer, DrawerOpenLevel level);

  // Sends the kick. Succeeds when the printer (or, for a printer installed in Windows, the
  // spooler) took it; a failed result says why, in the words of the spooler, the network sender
  // or the COM port ("Opening COM4: Error 2: ...", "the printer on COM3 took 0 of 5 bytes"). It is
  // for the caller to log. Raises nothing of its own.
  DeviceResult Open(const DrawerChoice& choice) { return Open(choice, false); }
  // The same; with keepLine, a COM port's line that took the kick stays open for AskState. A line
  // kept open from before for the same port and speed takes the kick as it is; one for another is
  // closed first.
  DeviceResult Open(const DrawerChoice& choice, bool keepLine);
  // Asks the printer of choice (a network printer, or one on the COM port's line kept open) for
  // its status and reads what it says of the drawer. Raises nothing of its own.
  DrawerAnswer AskState(const DrawerChoice& choice);
  // Closes the COM port's line kept open, if any.
  void CloseLine();

 private:
  DeviceResult KickOnComPort(const DrawerChoice& choice, bool keepLine);
  DrawerAnswer AskOnComPort(const DrawerChoice& choice);

  PrinterSpooler& spooler_;
  NetworkSender& network_;
  SerialDevice& serial_;
  // The COM port whose line is kept open ("COM3"), and its speed; empty: none.
  std::string linePort_;
  uint32_t lineSpeed_ = 0;
};

}  // namespace kelvo
