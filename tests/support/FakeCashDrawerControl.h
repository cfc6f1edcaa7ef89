#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/CashDrawerControl.h"
#include "platform/VendorFault.h"

namespace kelvo {

// An OPOS CashDrawer control that answers as a real one does: the device closed at first,
// ClaimDevice, DeviceEnabled and OpenDrawer needing it open (101), claimed (103) and enabled
// (105). Every call is recorded as text ("Open(Kassa)", "ClaimDevice(1000)", "DeviceEnabled=true",
// "OpenDrawer", "ResultCode"). A script may answer a call with another result code or raise in its
// place; a VendorFault it raises marks the control faulted.
class FakeCashDrawerControl : public CashDrawerControl {
 public:
  using Script = std::function<std::optional<int32_t>(const std::string& call)>;

  std::vector<std::string> calls;
  Script script;
  int drawersOpened = 0;

  bool IsOpen() const { return open_; }
  bool IsClaimed() const { return claimed_; }

  int32_t Open(const std::string& deviceName) override {
    return Call("Open(" + deviceName + ")", open_ ? 106 : 0, [this] { open_ = true; });
  }
  int32_t Close() override {
    return Call("Close", open_ ? 0 : 101, [this] { open_ = claimed_ = enabled_ = false; });
  }
  int32_t ClaimDevice(int32_t timeoutMs) override {
    return Call("ClaimDevice(" + std::to_string(timeoutMs) + ")", open_ ? 0 : 101,
                [this] { claimed_ = true; });
  }
  int32_t ReleaseDevice() override {
    return Call("ReleaseDevice",
                !open_      ? 101
                : !claimed_ ? 103
                            : 0,
                [this] { claimed_ = enabled_ = false; });
  }
  void SetDeviceEnabled(bool enabled) override {
    Call(std::string("DeviceEnabled=") + (enabled ? "true" : "false"),
         !open_                 ? 101
         : enabled && !claimed_ ? 103
                                : 0,
         [this, enabled] { enabled_ = enabled; });
  }
  int32_t OpenDrawer() override {
    return Call("OpenDrawer",
                !open_      ? 101
                : !claimed_ ? 103
                : !enabled_ ? 105
                            : 0,
                [this] { ++drawersOpened; });
  }
  int32_t ResultCode() override {
    calls.push_back("ResultCode");
    return resultCode_;
  }
  bool Faulted() override { return faulted_; }

 private:
  int32_t Call(const std::string& call, int32_t deviceResult, const std::function<void()>& change) {
    calls.push_back(call);
    std::optional<int32_t> result;
    try {
      result = script ? script(call) : std::nullopt;
    } catch (const VendorFault&) {
      faulted_ = true;
      throw;
    }
    resultCode_ = result.value_or(deviceResult);
    if (resultCode_ == 0) change();
    return resultCode_;
  }

  int32_t resultCode_ = 0;
  bool open_ = false;
  bool claimed_ = false;
  bool enabled_ = false;
  bool faulted_ = false;
};

}  // namespace kelvo
