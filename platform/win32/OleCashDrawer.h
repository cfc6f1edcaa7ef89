#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/CashDrawerControl.h"
#include "platform/win32/OleAutomation.h"
#include "platform/win32/OleOposControl.h"

namespace kelvo {

// The OPOS CashDrawer control, the class registered as "OPOS.CashDrawer", driven through OLE
// Automation with its methods and properties called by name. Made and used on one thread, which
// must be in a single-threaded apartment for the object's whole life (see OleControl for errors
// and faults, OleOposControl for what every OPOS control shares). Without the class (a till
// without OPOS) it is a closed device: every operation returns kOposNoService.
class OleCashDrawer : public OleOposControl<CashDrawerControl> {
 public:
  static constexpr wchar_t kProgramId[] = L"OPOS.CashDrawer";

  OleCashDrawer();

  int32_t Open(const std::string& deviceName) override;
  int32_t Close() override;
  int32_t ClaimDevice(int32_t timeoutMs) override;
  int32_t ReleaseDevice() override;
  int32_t OpenDrawer() override;
  // False for the closed device.
  bool DrawerOpened() override;

 private:
  int32_t Call(const char* name, DISPPARAMS parameters);
};

}  // namespace kelvo
