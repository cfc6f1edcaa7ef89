#include "platform/ErrorReport.h"

#include <exception>

namespace kelvo {

void RunReportingErrors(const ErrorReport& report, const std::function<void()>& work) noexcept {
  std::string error;
  try {
    work();
    return;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Unknown error";
  }
  try {
    if (report) report(error);
  } catch (...) {
  }
}

}  // namespace kelvo
