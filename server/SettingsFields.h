#pragma once

#include <cstdint>
#include <string>

#include "drawer/DrawerKind.h"

namespace kelvo {

inline constexpr uint32_t kDefaultDrawerAlarmSeconds = 60;

// The four fields of the settings panel as the program's logic sees them, and the drawer's alarm.
// The configuration fills them when it is loaded and reads them when it is saved; the drawer kind
// in force is whatever drawerKind holds at the moment of a drawer request, saved or not. Texts are
// code page 1252.
struct SettingsFields {
  std::string displayIdentifier;
  bool centreRow1 = false;
  bool centreRow2 = false;
  std::string drawerKind = kNoDrawer;  // the cash drawer's kind, as the field shows it
  // [CASHDRAWER] Larm=: seconds a drawer may stand open before the log warns (0: never). Read
  // from the file only; the panel has no field for it and saving leaves the file's as it is.
  uint32_t drawerAlarmSeconds = kDefaultDrawerAlarmSeconds;
};

}  // namespace kelvo
