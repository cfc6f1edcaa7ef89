#pragma once

#include <cstdint>
#include <string>

#include "platform/OposResult.h"

namespace kelvo {

// An OPOS CashDrawer control. Every method returns the control's 32-bit result code (see
// OposResult.h; kOposSuccess is success), which ResultCode() also reads. A control that the
// platform cannot create (no OPOS on the till) behaves as a closed device: every operation reports
// kOposNoService and raises nothing. A call the control itself rejects with an error raises
// KelvoError; a fault inside its code abandons the call and raises VendorFault, and from then on
// Faulted() is true: the program calls nothing more on that control.
//
// A control belongs to the thread that made it and is used on that thread only.
class CashDrawerControl {
 public:
  virtual ~CashDrawerControl() = default;

  virtual int32_t Open(const std::string& deviceName) = 0;
  virtual int32_t Close() = 0;
  virtual int32_t ClaimDevice(int32_t timeoutMs) = 0;
  virtual int32_t ReleaseDevice() = 0;
  virtual void SetDeviceEnabled(bool enabled) = 0;
  virtual int32_t OpenDrawer() = 0;
  virtual int32_t ResultCode() = 0;
  virtual bool Faulted() = 0;
};

}  // namespace kelvo
