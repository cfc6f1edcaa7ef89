#include "platform/VendorFault.h"

#include <cstdio>

namespace kelvo {

namespace {

std::string Hex(uintptr_t value, int digits) {
  char text[2 + 2 * sizeof(uintptr_t) + 1];
  std::snprintf(text, sizeof text, "0x%0*lX", digits, static_cast<unsigned long>(value));
  return text;
}

}  // namespace

VendorFault::VendorFault(const std::string& call, uint32_t code, uintptr_t address)
    : KelvoError(call + " avbr\xF6ts: fel " + Hex(code, 8) +
                 " i leverant\xF6rens kod p\xE5 adress " + Hex(address, 8)),
      code_(code) {}

void IgnoringReportedErrors(const std::function<void()>& calls) {
  try {
    calls();
  } catch (const VendorFault&) {
    throw;
  } catch (const KelvoError&) {
  }
}

}  // namespace kelvo
