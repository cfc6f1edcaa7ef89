#pragma once

#include <cstdint>
#include <string>

#include "platform/CashDrawerControl.h"
#include "tests/support/FakeOposDevice.h"

namespace kelvo {

// An OPOS CashDrawer control that answers as a real one does (see FakeOposDevice); OpenDrawer is
// an operation of the enabled device. Calls are recorded as "Open(Kassa)", "ClaimDevice(1000)",
// "DeviceEnabled=true", "OpenDrawer", "ResultCode".
class FakeCashDrawerControl : public CashDrawerControl, public FakeOposDevice {
 public:
  int drawersOpened = 0;

  int32_t Open(const std::string& deviceName) override {
    return RecordOpen("Open(" + deviceName + ")");
  }
  int32_t Close() override { return RecordClose(); }
  int32_t ClaimDevice(int32_t timeoutMs) override {
    return RecordClaim("ClaimDevice(" + std::to_string(timeoutMs) + ")");
  }
  int32_t ReleaseDevice() override { return RecordRelease("ReleaseDevice"); }
  void SetDeviceEnabled(bool enabled) override { RecordEnabled(enabled); }
  int32_t OpenDrawer() override {
    return RecordOperation("OpenDrawer", [this] { ++drawersOpened; });
  }
  int32_t ResultCode() override { return RecordResultCodeRead(); }
  bool Faulted() override { return IsFaulted(); }
};

}  // namespace kelvo
