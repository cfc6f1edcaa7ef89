#include "platform/win32/Win32DrawerLibrary.h"

#include "platform/win32/VendorCall.h"

namespace kelvo {

bool Win32DrawerLibrary::OpenDrawer(int32_t drawer) {
  if (openDrawer_ == nullptr) {
    if (module_ == nullptr) {
      // The path is in the ANSI code page, as the program's own path was read.
      module_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (module_ == nullptr) return false;
    openDrawer_ = reinterpret_cast<OpenDrawerFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "OpenDrawer")));
    if (openDrawer_ == nullptr) return false;
  }
  const OpenDrawerFunction openDrawer = openDrawer_;
  CallVendor("OpenDrawer", [&] { openDrawer(drawer); });
  return true;
}

}  // namespace kelvo
