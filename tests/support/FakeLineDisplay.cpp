#include "tests/support/FakeLineDisplay.h"

#include <utility>

namespace kelvo {

namespace {
std::string Args(std::initializer_list<std::string> args) {
  std::string joined;
  for (const std::string& arg : args) {
    if (!joined.empty()) joined += ',';
    joined += arg;
  }
  return "(" + joined + ")";
}
std::string N(int32_t value) { return std::to_string(value); }
}  // namespace

int32_t FakeLineDisplay::Call(std::string call) {
  calls.push_back(call);
  std::optional<int32_t> result = script ? script(call) : std::nullopt;
  resultCode_ = result.value_or(0);
  if (onCall) onCall(call);
  return resultCode_;
}

int32_t FakeLineDisplay::Open(const std::string& deviceName) {
  return Call("Open" + Args({deviceName}));
}
int32_t FakeLineDisplay::Close() { return Call("Close"); }
int32_t FakeLineDisplay::Claim(int32_t timeoutMs) { return Call("Claim" + Args({N(timeoutMs)})); }
int32_t FakeLineDisplay::Release() { return Call("Release"); }
int32_t FakeLineDisplay::ClearText() { return Call("ClearText"); }
int32_t FakeLineDisplay::CreateWindow(int32_t viewportRow, int32_t viewportColumn,
                                      int32_t viewportHeight, int32_t viewportWidth,
                                      int32_t windowHeight, int32_t windowWidth) {
  return Call("CreateWindow" + Args({N(viewportRow), N(viewportColumn), N(viewportHeight),
                                     N(viewportWidth), N(windowHeight), N(windowWidth)}));
}
int32_t FakeLineDisplay::DestroyWindow() { return Call("DestroyWindow"); }
int32_t FakeLineDisplay::DisplayText(const std::string& data, int32_t attribute) {
  return Call("DisplayText" + Args({data, N(attribute)}));
}
int32_t FakeLineDisplay::DisplayTextAt(int32_t row, int32_t column, const std::string& data,
                                       int32_t attribute) {
  return Call("DisplayTextAt" + Args({N(row), N(column), data, N(attribute)}));
}
int32_t FakeLineDisplay::ScrollText(int32_t direction, int32_t units) {
  return Call("ScrollText" + Args({N(direction), N(units)}));
}

int32_t FakeLineDisplay::ResultCode() {
  calls.push_back("ResultCode");
  return resultCode_;
}
void FakeLineDisplay::SetDeviceEnabled(bool enabled) {
  Call(std::string("DeviceEnabled=") + (enabled ? "true" : "false"));
}
void FakeLineDisplay::SetMarqueeType(int32_t value) { Call("MarqueeType=" + N(value)); }
void FakeLineDisplay::SetMarqueeFormat(int32_t value) { Call("MarqueeFormat=" + N(value)); }
void FakeLineDisplay::SetMarqueeUnitWait(int32_t value) { Call("MarqueeUnitWait=" + N(value)); }
void FakeLineDisplay::SetMarqueeRepeatWait(int32_t value) { Call("MarqueeRepeatWait=" + N(value)); }

}  // namespace kelvo
