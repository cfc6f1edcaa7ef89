#pragma once

#include <cstdint>

#include "platform/CashDrawerControl.h"
#include "tests/support/FakeOposControl.h"

namespace kelvo {

// An OPOS CashDrawer control that answers as a real one does (see FakeOposDevice); OpenDrawer is
// an operation of the enabled device. Calls are recorded as "Open(Kassa)", "ClaimDevice(1000)",
// "DeviceEnabled=true", "OpenDrawer", "ResultCode".
class FakeCashDrawerControl : public FakeOposControl<CashDrawerControl> {
 public:
  FakeCashDrawerControl() : FakeOposControl("ClaimDevice", "ReleaseDevice") {}

  int drawersOpened = 0;
  // The drawer's switch, which DrawerOpened reads while the device is enabled.
  bool drawerOpen = false;

  int32_t OpenDrawer() override {
    return RecordOperation("OpenDrawer", [this] { ++drawersOpened; });
  }
  // Recorded as "DrawerOpened"; a disabled device keeps no state and reads false. A script that
  // raises raises here too.
  bool DrawerOpened() override {
    RecordRead("DrawerOpened");
    return IsEnabled() && drawerOpen;
  }
};

}  // namespace kelvo
