#pragma once

#include <string>

namespace kelvo {

// The two rows on the main window that mirror the customer display. They
// show texts exactly as received, unconverted.
class MirrorRows {
 public:
  virtual ~MirrorRows() = default;
  virtual void SetRow1Caption(const std::string& text) = 0;
  virtual void SetRow2Caption(const std::string& text) = 0;
};

}  // namespace kelvo
