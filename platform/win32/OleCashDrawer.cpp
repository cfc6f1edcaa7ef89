#include "platform/win32/OleCashDrawer.h"

namespace kelvo {

namespace {

// Indexed by OleCashDrawer's Member.
constexpr const char* kMemberNames[] = {
    "Open", "Close", "ClaimDevice", "ReleaseDevice", "DeviceEnabled", "OpenDrawer", "ResultCode"};

}  // namespace

OleCashDrawer::OleCashDrawer() : control_(OleControl::ClassOf(kProgramId)) {
  ids_.fill(DISPID_UNKNOWN);
}

int32_t OleCashDrawer::Open(const std::string& deviceName) {
  control_.ForgetFault();
  OleArguments arguments;
  arguments.Text(deviceName);
  return Call(kOpen, arguments.Parameters());
}

int32_t OleCashDrawer::Close() { return Call(kClose, {}); }

int32_t OleCashDrawer::ClaimDevice(int32_t timeoutMs) {
  OleArguments arguments;
  arguments.Int(timeoutMs);
  return Call(kClaimDevice, arguments.Parameters());
}

int32_t OleCashDrawer::ReleaseDevice() { return Call(kReleaseDevice, {}); }

void OleCashDrawer::SetDeviceEnabled(bool enabled) {
  if (!control_.Present()) return;
  control_.PutBool(IdOf(kDeviceEnabled), kMemberNames[kDeviceEnabled], enabled);
}

int32_t OleCashDrawer::OpenDrawer() { return Call(kOpenDrawer, {}); }

int32_t OleCashDrawer::ResultCode() {
  if (!control_.Present()) return kNoService;
  return control_.GetInt32(IdOf(kResultCode), kMemberNames[kResultCode]);
}

int32_t OleCashDrawer::Call(Member member, DISPPARAMS parameters) {
  if (!control_.Present()) return kNoService;
  return control_.Call(IdOf(member), kMemberNames[member], parameters);
}

DISPID OleCashDrawer::IdOf(Member member) {
  if (ids_[member] == DISPID_UNKNOWN) ids_[member] = control_.IdOf(kMemberNames[member]);
  return ids_[member];
}

}  // namespace kelvo
