#include "platform/win32/OleCashDrawer.h"

namespace kelvo {

OleCashDrawer::OleCashDrawer() : control_(OleControl::ClassOf(kProgramId)) {}

int32_t OleCashDrawer::Open(const std::string& deviceName) {
  OleArguments arguments;
  arguments.Text(deviceName);
  return Call("Open", arguments.Parameters());
}

int32_t OleCashDrawer::Close() { return Call("Close", {}); }

int32_t OleCashDrawer::ClaimDevice(int32_t timeoutMs) {
  OleArguments arguments;
  arguments.Int(timeoutMs);
  return Call("ClaimDevice", arguments.Parameters());
}

int32_t OleCashDrawer::ReleaseDevice() { return Call("ReleaseDevice", {}); }

void OleCashDrawer::SetDeviceEnabled(bool enabled) {
  if (control_.Present()) control_.PutBool("DeviceEnabled", enabled);
}

int32_t OleCashDrawer::OpenDrawer() { return Call("OpenDrawer", {}); }

int32_t OleCashDrawer::ResultCode() {
  return control_.Present() ? control_.GetInt32("ResultCode") : kOposNoService;
}

int32_t OleCashDrawer::Call(const char* name, DISPPARAMS parameters) {
  return control_.Present() ? control_.Call(name, parameters) : kOposNoService;
}

}  // namespace kelvo
