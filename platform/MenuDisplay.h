#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

// Shows a context menu and lets the operator choose from it. The menu runs a loop of its own that
// dispatches messages, so requests are still handled (nested) while it is open.
class MenuDisplay {
 public:
  static constexpr char kSeparator[] = "-";
  static constexpr int kNothingChosen = -1;

  virtual ~MenuDisplay() = default;

  // Shows entries (code page 1252 captions, "&" before an accelerator letter; kSeparator draws a
  // line) with its top-left corner at the screen position x, y, and returns the index of the entry
  // chosen, or kNothingChosen, once the menu has closed. defaultEntry is drawn as the default one
  // (kNothingChosen: none).
  virtual int Track(const std::vector<std::string>& entries, int defaultEntry, int32_t x,
                    int32_t y) = 0;
};

}  // namespace kelvo
