#pragma once

#include <windows.h>

#include <string>

#include "platform/DrawerLibrary.h"

namespace kelvo {

// VctDrawUPV5500.DLL, loaded from the program's own folder only (by its full path, so that a
// library of that name in the current folder or on PATH is never taken), the first time a drawer
// is opened, and looked for again at the next request as long as it is missing. Its own
// dependencies are looked for beside it first. OpenDrawer is found by that undecorated name and
// called with the stdcall convention.
//
// The program calls it on the drawer thread only. Once loaded, the library stays loaded until
// the process ends: a call into it may still be running on that thread when the program ends, and
// its code must not go from under it.
class Win32DrawerLibrary : public DrawerLibrary {
 public:
  static constexpr char kFileName[] = "VctDrawUPV5500.DLL";

  // folder: the program's folder, with its closing separator.
  explicit Win32DrawerLibrary(const std::string& folder) : path_(folder + kFileName) {}

  bool OpenDrawer(int32_t drawer) override;

  // The one place the library is loaded from.
  const std::string& Path() const { return path_; }

 private:
  using OpenDrawerFunction = void(WINAPI*)(int32_t drawer);

  const std::string path_;
  HMODULE module_ = nullptr;
  OpenDrawerFunction openDrawer_ = nullptr;
};

}  // namespace kelvo
