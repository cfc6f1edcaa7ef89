#pragma once

#include <windows.h>

#include "platform/DrawerLibrary.h"
#include "platform/win32/Handles.h"

namespace kelvo {

// VctDrawUPV5500.DLL, loaded from the normal DLL search path the first time a drawer is opened,
// and looked for again at the next request as long as it is missing. OpenDrawer is found by that
// undecorated name and called with the stdcall convention. The library stays loaded until the
// object is destroyed.
class Win32DrawerLibrary : public DrawerLibrary {
 public:
  static constexpr char kFileName[] = "VctDrawUPV5500.DLL";

  bool OpenDrawer(int32_t drawer) override;

 private:
  using OpenDrawerFunction = void(WINAPI*)(int32_t drawer);

  UniqueModule module_;
  OpenDrawerFunction openDrawer_ = nullptr;
};

}  // namespace kelvo
