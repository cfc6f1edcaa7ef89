#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/LineDisplayControl.h"

namespace kelvo {

// A line display control that records every call, in order, as text: "Open(Unit1)",
// "DisplayTextAt(0,8,Kelvo,0)", "DeviceEnabled=true", "ResultCode" (a read).
//
// It answers as a real OPOS control does: its device is closed at first, and each operation's
// result code follows the device's state (Open: 0, or 106 when open already; Claim, Release,
// DeviceEnabled and the text operations need it open (101), claimed (103) and enabled (105) as
// OPOS says; Close of an open device succeeds and lets go of everything). A script may decide,
// call by call, the result code an operation leaves instead, or raise an error in its place; the
// device's state changes only with a result of 0.
//
// A fault inside the control's code is modelled by a script that throws VendorFault: from then on
// Faulted() is true until the next Open.
class FakeLineDisplay : public LineDisplayControl {
 public:
  // Called with the recorded text of each operation or property setting (not of ResultCode
  // reads). Returns the result code it leaves (nullopt: the device's own), or throws.
  using Script = std::function<std::optional<int32_t>(const std::string& call)>;

  std::vector<std::string> calls;
  Script script;

  // Runs inside each recorded call after the script, e.g. to deliver messages at that moment.
  std::function<void(const std::string& call)> onCall;

  // The device's state.
  bool IsOpen() const { return open_; }
  bool IsClaimed() const { return claimed_; }
  bool IsEnabled() const { return enabled_; }

  int32_t Open(const std::string& deviceName) override;
  int32_t Close() override;
  int32_t Claim(int32_t timeoutMs) override;
  int32_t Release() override;
  int32_t ClearText() override;
  int32_t CreateWindow(int32_t viewportRow, int32_t viewportColumn, int32_t viewportHeight,
                       int32_t viewportWidth, int32_t windowHeight, int32_t windowWidth) override;
  int32_t DestroyWindow() override;
  int32_t DisplayText(const std::string& data, int32_t attribute) override;
  int32_t DisplayTextAt(int32_t row, int32_t column, const std::string& data,
                        int32_t attribute) override;
  int32_t ScrollText(int32_t direction, int32_t units) override;

  int32_t ResultCode() override;
  void SetDeviceEnabled(bool enabled) override;
  void SetMarqueeType(int32_t value) override;
  void SetMarqueeFormat(int32_t value) override;
  void SetMarqueeUnitWait(int32_t value) override;
  void SetMarqueeRepeatWait(int32_t value) override;
  bool Faulted() override { return faulted_; }

 private:
  // Records call, runs the script (or takes the device's own result) and, on 0, the change.
  int32_t Call(std::string call, int32_t deviceResult, const std::function<void()>& change = {});
  // The result of an operation that needs the device enabled.
  int32_t TextResult() const;

  int32_t resultCode_ = 0;
  bool open_ = false;
  bool claimed_ = false;
  bool enabled_ = false;
  bool faulted_ = false;
};

}  // namespace kelvo
