#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/LineDisplayControl.h"

namespace kelvo {

// A line display control that records every call, in order, as text: "Open(Unit1)",
// "DisplayTextAt(0,8,Kelvo,0)", "DeviceEnabled=true", "ResultCode" (a read). A script decides,
// call by call, the result code an operation leaves behind or raises an error in its place;
// without a script every operation succeeds.
class FakeLineDisplay : public LineDisplayControl {
 public:
  // Called with the recorded text of each operation or property setting (not of ResultCode
  // reads). Returns the result code it leaves (nullopt: 0), or throws.
  using Script = std::function<std::optional<int32_t>(const std::string& call)>;

  std::vector<std::string> calls;
  Script script;

  // Runs inside each recorded call after the script, e.g. to deliver messages at that moment.
  std::function<void(const std::string& call)> onCall;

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

 private:
  int32_t Call(std::string call);

  int32_t resultCode_ = 0;
};

}  // namespace kelvo
