#pragma once

#include <cstdint>
#include <string>

#include "platform/DrawerLibrary.h"
#include "platform/fake/FakeSystemLog.h"

namespace kelvo {

// The drawer library, present unless the test removes it. Each call that reaches the library is
// logged as "OpenDrawer(2)"; one that finds no library is not logged.
class FakeDrawerLibrary : public DrawerLibrary {
 public:
  explicit FakeDrawerLibrary(FakeSystemLog& log) : log_(log) {}

  bool present = true;

  bool OpenDrawer(int32_t drawer) override {
    if (!present) return false;
    log_.Record("OpenDrawer(" + std::to_string(drawer) + ")");
    return true;
  }

 private:
  FakeSystemLog& log_;
};

}  // namespace kelvo
