#pragma once

#include <cstdint>
#include <string>

#include "platform/DrawerLibrary.h"
#include "platform/KelvoError.h"
#include "tests/support/FakeSystemLog.h"

namespace kelvo {

// The drawer library, present unless the test removes it. Each call that reaches the library is
// logged as "OpenDrawer(2)"; one that finds no library is not logged.
class FakeDrawerLibrary : public DrawerLibrary {
 public:
  explicit FakeDrawerLibrary(FakeSystemLog& log) : log_(log) {}

  bool present = true;
  // When not empty, the library's code faults: the call is logged and raises this text.
  std::string fault;

  bool OpenDrawer(int32_t drawer) override {
    if (!present) return false;
    log_.Record("OpenDrawer(" + std::to_string(drawer) + ")");
    if (!fault.empty()) throw KelvoError(fault);
    return true;
  }

 private:
  FakeSystemLog& log_;
};

}  // namespace kelvo
