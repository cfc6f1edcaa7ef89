#pragma once

#include <windows.h>

#include "platform/DrawerLibrary.h"

namespace kelvo {

// VctDrawUPV5500.DLL, loaded from the normal DLL search path the first time a drawer is opened,
// and looked for again at the next request as long as it is missing. OpenDrawer is found by that
// undecorated name and called with the stdcall convention.
//
// The program calls it on one background thread only. Once loaded, the library stays loaded until
// the process ends: a call into it may still be running on that thread when the program ends, and
// its code must not go from under it.
class Win32DrawerLibrary : public DrawerLibrary {
 public:
  static constexpr char kFileName[] = "VctDrawUPV5500.DLL";

  bool OpenDrawer(int32_t drawer) override;

 private:
  using OpenDrawerFunction = void(WINAPI*)(int32_t drawer);

  HMODULE module_ = nullptr;
  OpenDrawerFunction openDrawer_ = nullptr;
};

}  // namespace kelvo
