#pragma once

#include "rows/TwoRows.h"

namespace kelvo {

// The two rows on the main window that mirror the customer display. They show the texts exactly as
// received, unconverted: a row of text as it is, a label/value row as the label, one space and the
// value (MirrorCaption). On the window's thread.
class MirrorRows {
 public:
  virtual ~MirrorRows() = default;
  virtual void ShowRows(const TwoRows& rows) = 0;
};

}  // namespace kelvo
