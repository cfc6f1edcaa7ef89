#pragma once

#include <string>

#include "server/DisplayRouting.h"

namespace kelvo {

// The program without a customer display behind it: requests are taken in and mirrored, and the
// rows go nowhere.
class NoDisplay : public DisplayRouting {
 public:
  void ShowTwoRows(const std::string&, bool, bool, const std::string&, bool, bool) override {}
  void ShowLabelValueRows(const std::string&, const std::string&, const std::string&,
                          const std::string&) override {}
};

}  // namespace kelvo
