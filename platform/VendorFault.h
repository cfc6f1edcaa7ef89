#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/KelvoError.h"

namespace kelvo {

// A processor fault (an access violation, an illegal instruction, a division by zero, ...) or any
// other structured exception that code we do not own let escape: a vendor's drawer library, an
// OPOS control. The call that faulted was abandoned; what the vendor's code held stays held, and
// the device behind it is not to be trusted until it is set up anew.
//
// It is a KelvoError, so that it reaches the operator's error report like any other, but code that
// catches the ordinary errors of a device must let it pass.
class VendorFault : public KelvoError {
 public:
  VendorFault(const std::string& call, uint32_t code, uintptr_t address);

  uint32_t Code() const { return code_; }

 private:
  uint32_t code_;
};

// Runs calls to a device whose ordinary errors (KelvoError) do not matter here, ignoring them; a
// VendorFault still leaves it.
void IgnoringReportedErrors(const std::function<void()>& calls);

}  // namespace kelvo
