#pragma once

namespace kelvo {

// Opens the cash drawer of the kind chosen in the settings. Failures are never reported; the
// drawer pulse may dispatch messages while it waits.
class CashDrawer {
 public:
  virtual ~CashDrawer() = default;
  virtual void OpenCashDrawer() = 0;
};

}  // namespace kelvo
