#pragma once

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "platform/PrinterSpooler.h"
#include "platform/win32/Handles.h"

namespace kelvo {

// The Windows print spooler through winspool.drv, loaded from the system's folder the first time
// it is needed: a program that never opens a drawer on a printer does not pay for loading it
// (tens to hundreds of milliseconds), nor wait for a spooler that hangs.
class Win32PrinterSpooler : public PrinterSpooler {
 public:
  DeviceResult SendRaw(const std::string& printer, const std::string& document,
                       const std::string& bytes) override;
  std::vector<std::string> InstalledPrinters() override;

 private:
  // Loads winspool.drv and its functions; fails, saying why, when it cannot.
  DeviceResult Load();

  UniqueModule module_;
  decltype(&OpenPrinterW) openPrinter_ = nullptr;
  decltype(&StartDocPrinterW) startDoc_ = nullptr;
  decltype(&StartPagePrinter) startPage_ = nullptr;
  decltype(&WritePrinter) write_ = nullptr;
  decltype(&EndPagePrinter) endPage_ = nullptr;
  decltype(&EndDocPrinter) endDoc_ = nullptr;
  decltype(&AbortPrinter) abort_ = nullptr;
  decltype(&ClosePrinter) close_ = nullptr;
  decltype(&EnumPrintersW) enumPrinters_ = nullptr;
};

}  // namespace kelvo
