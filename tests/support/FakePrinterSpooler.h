#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/PrinterSpooler.h"

namespace kelvo {

// A spooler with the printers a test installs. A raw job to one of them is kept as it was sent;
// one to a printer that is not installed fails as OpenPrinter does.
class FakePrinterSpooler : public PrinterSpooler {
 public:
  struct Job {
    std::string printer;
    std::string document;
    std::string bytes;
  };

  std::vector<std::string> printers;
  std::vector<Job> jobs;
  // When not empty, the spooler refuses every job with this failure (a printer paused, say).
  std::string refusal;

  DeviceResult SendRaw(const std::string& printer, const std::string& document,
                       const std::string& bytes) override {
    if (std::find(printers.begin(), printers.end(), printer) == printers.end()) {
      return DeviceResult::Failed("OpenPrinter: Error 1801: The printer name is invalid.");
    }
    if (!refusal.empty()) return DeviceResult::Failed(refusal);
    jobs.push_back({printer, document, bytes});
    return {};
  }

  std::vector<std::string> InstalledPrinters() override { return printers; }
};

}  // namespace kelvo
