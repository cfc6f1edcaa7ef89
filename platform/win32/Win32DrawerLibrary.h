#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "platform/DrawerLibrary.h"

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

  struct ModuleFreer {
    void operator()(HMODULE module) const { FreeLibrary(module); }
  };
  std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer> module_;
  OpenDrawerFunction openDrawer_ = nullptr;
};

}  // namespace kelvo
