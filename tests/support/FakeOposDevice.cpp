#include "tests/support/FakeOposDevice.h"

#include "platform/VendorFault.h"

namespace kelvo {

namespace {

constexpr int32_t kClosed = 101;      // OPOS_E_CLOSED
constexpr int32_t kNotClaimed = 103;  // OPOS_E_NOTCLAIMED
constexpr int32_t kDisabled = 105;    // OPOS_E_DISABLED
constexpr int32_t kIllegal = 106;     // OPOS_E_ILLEGAL

}  // namespace

int32_t FakeOposDevice::Record(const std::string& call, int32_t deviceResult,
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

int32_t FakeOposDevice::RecordOpen(const std::string& call) {
  faulted_ = false;
  return Record(call, open_ ? kIllegal : 0, [this] { open_ = true; });
}
int32_t FakeOposDevice::RecordClose() {
  return Record("Close", open_ ? 0 : kClosed, [this] { open_ = claimed_ = enabled_ = false; });
}
int32_t FakeOposDevice::RecordClaim(const std::string& call) {
  return Record(call, open_ ? 0 : kClosed, [this] { claimed_ = true; });
}
int32_t FakeOposDevice::RecordRelease(const std::string& call) {
  const int32_t result = !open_ ? kClosed : !claimed_ ? kNotClaimed : 0;
  return Record(call, result, [this] { claimed_ = enabled_ = false; });
}
void FakeOposDevice::RecordEnabled(bool enabled) {
  const int32_t result = !open_ ? kClosed : enabled && !claimed_ ? kNotClaimed : 0;
  Record(std::string("DeviceEnabled=") + (enabled ? "true" : "false"), result,
         [this, enabled] { enabled_ = enabled; });
}
int32_t FakeOposDevice::RecordResultCodeRead() {
  calls.push_back("ResultCode");
  return resultCode_;
}
int32_t FakeOposDevice::RecordOperation(const std::string& call,
                                        const std::function<void()>& change) {
  const int32_t result = !open_ ? kClosed : !claimed_ ? kNotClaimed : !enabled_ ? kDisabled : 0;
  return Record(call, result, change);
}
void FakeOposDevice::RecordSetting(const std::string& call) { Record(call, open_ ? 0 : kClosed); }
void FakeOposDevice::RecordRead(const std::string& call) {
  calls.push_back(call);
  try {
    if (script) script(call);
  } catch (const VendorFault&) {
    faulted_ = true;
    throw;
  }
  if (onCall) onCall(call);
}

}  // namespace kelvo
