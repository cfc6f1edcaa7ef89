#pragma once

#include <string>
#include <vector>

#include "platform/DeviceResult.h"

namespace kelvo {

// The operating system's print spooler, as far as a drawer on a receipt printer needs it: a few
// bytes sent to an installed printer as they are, and the list of installed printers. Printer
// names are code page 1252 (a printer whose name has characters outside it cannot be named in the
// settings and is not listed).
//
// Calls may block for as long as the spooler takes (a printer on the network that does not
// answer, a spooler that hangs): they are made on a worker thread (the drawer's, the printer
// list's), never the window's. One object may be used from any one thread at a time.
class PrinterSpooler {
 public:
  virtual ~PrinterSpooler() = default;

  // Sends bytes to the printer as one job of raw data named document, unchanged by any driver.
  // Succeeds when the spooler took the job; a failed result names the step that failed and the
  // system's reason ("OpenPrinter: Error 1801: The printer name is invalid."). A job the spooler
  // took may still wait in its queue or fail at the printer: the spooler does not say. Raises
  // nothing of its own.
  virtual DeviceResult SendRaw(const std::string& printer, const std::string& document,
                               const std::string& bytes) = 0;

  // The printers installed for this user, local and connected, in the spooler's order; empty when
  // there are none or the spooler cannot say.
  virtual std::vector<std::string> InstalledPrinters() = 0;
};

}  // namespace kelvo
