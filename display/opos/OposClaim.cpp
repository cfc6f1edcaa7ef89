#include "display/opos/OposClaim.h"

#include "platform/MessageWait.h"

namespace kelvo {

namespace {

constexpr int kMaxAttempts = 20;
constexpr int32_t kClaimTimeoutMs = 1000;
constexpr int32_t kWaitAfterFailedOpenMs = 200;

}  // namespace

void DisableReleaseClose(LineDisplayControl& control) {
  control.SetDeviceEnabled(false);
  control.Release();
  control.Close();
}

bool OpenClaimEnable(LineDisplayControl& control, const std::string& deviceName,
                     MessagePump* pump) {
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    if (pump != nullptr) pump->ProcessMessages();
    control.Open(deviceName);
    if (control.ResultCode() == 0) {
      control.Claim(kClaimTimeoutMs);
      if (control.ResultCode() == 0) {
        control.SetDeviceEnabled(true);
        if (control.ResultCode() == 0) return true;
      }
    } else if (pump != nullptr) {
      WaitWithMessages(*pump, kWaitAfterFailedOpenMs);
    }
    DisableReleaseClose(control);
  }
  return false;
}

}  // namespace kelvo
