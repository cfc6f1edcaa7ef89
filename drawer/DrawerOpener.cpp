#include "drawer/DrawerOpener.h"

#include <exception>
#include <string>

#include "platform/MessageWait.h"

namespace kelvo {

namespace {

constexpr char kNone[] = "Anv\xE4nds ej";

}  // namespace

void DrawerOpener::OpenCashDrawer() {
  const std::string& kind = settings_.drawerKind;
  if (kind == "OLIVETTI") {
    PulseOlivettiDrawer();
  } else if (kind == "OLIVETTIVX") {
    PulseOlivettiVXDrawer();
  } else if (kind == "SHARPUPV5500D1") {
    OpenSharpDrawer(1);
  } else if (kind == "SHARPUPV5500D2") {
    OpenSharpDrawer(2);
  } else if (!kind.empty() && kind != kNone) {
    log_.Record("Drawer not opened: \"" + kind + "\" is no drawer kind");
  }
}

void DrawerOpener::PulseOlivettiDrawer() { Pulse("OLIVETTI", PortAccess::kByte, 1, 0); }

// The word writes 12 to port 0x4B8 and 0 to port 0x4B9.
void DrawerOpener::PulseOlivettiVXDrawer() { Pulse("OLIVETTIVX", PortAccess::kWord, 12, 1); }

void DrawerOpener::OpenSharpDrawer(int32_t drawer) {
  const std::string name = "Sharp drawer " + std::to_string(drawer);
  // A drawer that does not open is never reported; the cash register carries on either way.
  try {
    if (library_.OpenDrawer(drawer)) {
      log_.Record(name + " opened");
    } else {
      log_.Record(name + " not opened: the drawer library or its OpenDrawer is missing");
    }
  } catch (const std::exception& error) {
    log_.Record(name + " not opened: " + error.what());
  }
}

void DrawerOpener::Pulse(const char* kind, int32_t firstWidth, uint32_t firstValue,
                         uint32_t secondValue) {
  const std::string name = std::string(kind) + " drawer";
  try {
    if (!portAccess_.PortAccessReady()) {
      log_.Record(name + " not opened: no port access (the port driver is missing or refused)");
      return;
    }
    portAccess_.WritePort(kDrawerPort, firstWidth, firstValue);
    WaitWithMessages(pump_, kPulseMs);
    portAccess_.WritePort(kDrawerPort, PortAccess::kByte, secondValue);
    portAccess_.UnloadPortDriver();
    log_.Record(name + " opened");
  } catch (const std::exception& error) {
    log_.Record(name + " not opened: " + error.what());
  } catch (...) {
    log_.Record(name + " not opened");
  }
}

}  // namespace kelvo
