#include "drawer/DrawerOpener.h"

#include <string>

#include "platform/MessageWait.h"

namespace kelvo {

void DrawerOpener::OpenCashDrawer() {
  const std::string& kind = settings_.co_Kassalada;
  if (kind == "OLIVETTI") {
    PulseOlivettiDrawer();
  } else if (kind == "OLIVETTIVX") {
    PulseOlivettiVXDrawer();
  } else if (kind == "SHARPUPV5500D1") {
    OpenSharpDrawer(1);
  } else if (kind == "SHARPUPV5500D2") {
    OpenSharpDrawer(2);
  }
}

void DrawerOpener::PulseOlivettiDrawer() { Pulse(Portio::kByte, 1, 0); }

// The word writes 12 to port 0x4B8 and 0 to port 0x4B9.
void DrawerOpener::PulseOlivettiVXDrawer() { Pulse(Portio::kWord, 12, 1); }

void DrawerOpener::OpenSharpDrawer(int32_t drawer) { library_.OpenDrawer(drawer); }

void DrawerOpener::Pulse(int32_t firstWidth, uint32_t firstValue, uint32_t secondValue) {
  try {
    if (!portio_.PortAccessReady()) return;
    portio_.WritePort(kDrawerPort, firstWidth, firstValue);
    WaitWithMessages(pump_, kPulseMs);
    portio_.WritePort(kDrawerPort, Portio::kByte, secondValue);
    portio_.UnloadPortDriver();
  } catch (...) {
    // A drawer that does not open is never reported; the cash register carries on either way.
  }
}

}  // namespace kelvo
