#include "tests/support/FakeLineDisplay.h"

#include <utility>

#include "platform/VendorFault.h"

namespace kelvo {

namespace {

constexpr int32_t kClosed = 101;      // OPOS_E_CLOSED
constexpr int32_t kNotClaimed = 103;  // OPOS_E_NOTCLAIMED
constexpr int32_t kDisabled = 105;    // OPOS_E_DISABLED
constexpr int32_t kIllegal = 106;     // OPOS_E_ILLEGAL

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

int32_t FakeLineDisplay::Call(std::string call, int32_t deviceResult,
                              const std::function<void()>& change) {
  calls.push_back(call);
  std::optional<int32_t> result;
  try {
    result = script ? script(call) : std::nullopt;
  } catch (const VendorFault&) {
    faulted_ = true;
    throw;
  }
  resultCode_ = result.value_or(deviceResult);
  if (resultCode_ == 0 && change) change();
  if (onCall) onCall(call);
  return resultCode_;
}

int32_t FakeLineDisplay::TextResult() const {
  if (!open_) return kClosed;
  if (!claimed_) return kNotClaimed;
  return enabled_ ? 0 : kDisabled;
}

int32_t FakeLineDisplay::Open(const std::string& deviceName) {
  faulted_ = false;
  return Call("Open" + Args({deviceName}), open_ ? kIllegal : 0, [this] { open_ = true; });
}
int32_t FakeLineDisplay::Close() {
  return Call("Close", open_ ? 0 : kClosed, [this] { open_ = claimed_ = enabled_ = false; });
}
int32_t FakeLineDisplay::Claim(int32_t timeoutMs) {
  return Call("Claim" + Args({N(timeoutMs)}), open_ ? 0 : kClosed, [this] { claimed_ = true; });
}
int32_t FakeLineDisplay::Release() {
  const int32_t result = !open_ ? kClosed : !claimed_ ? kNotClaimed : 0;
  return Call("Release", result, [this] { claimed_ = enabled_ = false; });
}
int32_t FakeLineDisplay::ClearText() { return Call("ClearText", TextResult()); }
int32_t FakeLineDisplay::CreateWindow(int32_t viewportRow, int32_t viewportColumn,
                                      int32_t viewportHeight, int32_t viewportWidth,
                                      int32_t windowHeight, int32_t windowWidth) {
  return Call("CreateWindow" + Args({N(viewportRow), N(viewportColumn), N(viewportHeight),
                                     N(viewportWidth), N(windowHeight), N(windowWidth)}),
              TextResult());
}
int32_t FakeLineDisplay::DestroyWindow() { return Call("DestroyWindow", TextResult()); }
int32_t FakeLineDisplay::DisplayText(const std::string& data, int32_t attribute) {
  return Call("DisplayText" + Args({data, N(attribute)}), TextResult());
}
int32_t FakeLineDisplay::DisplayTextAt(int32_t row, int32_t column, const std::string& data,
                                       int32_t attribute) {
  return Call("DisplayTextAt" + Args({N(row), N(column), data, N(attribute)}), TextResult());
}
int32_t FakeLineDisplay::ScrollText(int32_t direction, int32_t units) {
  return Call("ScrollText" + Args({N(direction), N(units)}), TextResult());
}

int32_t FakeLineDisplay::ResultCode() {
  calls.push_back("ResultCode");
  return resultCode_;
}
void FakeLineDisplay::SetDeviceEnabled(bool enabled) {
  const int32_t result = !open_ ? kClosed : enabled && !claimed_ ? kNotClaimed : 0;
  Call(std::string("DeviceEnabled=") + (enabled ? "true" : "false"), result,
       [this, enabled] { enabled_ = enabled; });
}
void FakeLineDisplay::SetMarqueeType(int32_t value) {
  Call("MarqueeType=" + N(value), open_ ? 0 : kClosed);
}
void FakeLineDisplay::SetMarqueeFormat(int32_t value) {
  Call("MarqueeFormat=" + N(value), open_ ? 0 : kClosed);
}
void FakeLineDisplay::SetMarqueeUnitWait(int32_t value) {
  Call("MarqueeUnitWait=" + N(value), open_ ? 0 : kClosed);
}
void FakeLineDisplay::SetMarqueeRepeatWait(int32_t value) {
  Call("MarqueeRepeatWait=" + N(value), open_ ? 0 : kClosed);
}

}  // namespace kelvo
