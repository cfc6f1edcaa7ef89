#include "platform/win32/OleCashDrawer.h"

namespace kelvo {

OleCashDrawer::OleCashDrawer() : OleOposControl(OleControl::ClassOf(kProgramId)) {}

int32_t OleCashDrawer::Open(const std::string& deviceName) {
  control_.ForgetFault();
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

int32_t OleCashDrawer::OpenDrawer() { return Call("OpenDrawer", {}); }

bool OleCashDrawer::DrawerOpened() {
  // A Boolean property: VARIANT_TRUE reads as -1.
  return control_.Present() && control_.GetInt32("DrawerOpened") != 0;
}

int32_t OleCashDrawer::Call(const char* name, DISPPARAMS parameters) {
  return control_.Present() ? control_.Call(name, parameters) : kOposNoService;
}

}  // namespace kelvo
