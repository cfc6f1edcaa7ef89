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

  bool SendRaw(const std::string& printer, const std::string& document, const std::string& bytes,
               std::string& failure) override {
    if (std::find(printers.begin(), printers.end(), printer) == printers.end()) {
      failure = "OpenPrinter: Error 1801: The printer name is invalid.";
      return false;
    }
    if (!refusal.empty()) {
      failure = refusal;
      return false;
    }
    jobs.push_back({printer, document, bytes});
    return true;
  }

  std::vector<std::string> InstalledPrinters() override { return printers; }
};

}  // namespace kelvo
