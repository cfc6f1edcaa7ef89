#pragma once

#include <cstdint>

namespace kelvo {

// The Sharp UP-V5500 terminal's drawer library, VctDrawUPV5500.DLL, a vendor component installed
// on the terminal. It is looked for when it is first needed, so a till without it starts and runs
// like any other.
class DrawerLibrary {
 public:
  virtual ~DrawerLibrary() = default;

  // Calls the library's OpenDrawer with the drawer number (1 or 2) and ignores what it returns.
  // False, with nothing called, when the library or its OpenDrawer cannot be found. A fault
  // inside the library's code abandons the call and raises KelvoError.
  virtual bool OpenDrawer(int32_t drawer) = 0;
};

}  // namespace kelvo
