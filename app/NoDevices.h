#pragma once

#include <string>

#include "server/CashDrawer.h"
#include "server/DisplayRouting.h"

namespace kelvo {

// The program without a customer display or cash drawer behind it: requests are taken in and
// mirrored, and the rows and drawer pulses go nowhere.
class NoDisplay : public DisplayRouting {
 public:
  void ShowTwoRows(const std::string&, bool, bool, const std::string&, bool, bool) override {}
  void ShowLabelValueRows(const std::string&, const std::string&, const std::string&,
                          const std::string&) override {}
};

class NoCashDrawer : public CashDrawer {
 public:
  void OpenCashDrawer() override {}
};

}  // namespace kelvo
