#pragma once

#include <string>

#include "rows/TwoRows.h"

namespace kelvo {

// The two rows as the serial display takes them, one frame as one value: its two row texts (code
// page 1252), whether each is centred, and which row scrolls, if any (at most one does there). The
// display lays each row out itself as it writes it (LayOutRow).
struct SerialRows {
  enum class Scrolling { kNone, kRow1, kRow2 };

  std::string row1;
  std::string row2;
  bool row1Centred = false;
  bool row2Centred = false;
  Scrolling scrolling = Scrolling::kNone;

  bool operator==(const SerialRows&) const = default;
};

// The two rows as the serial display is given them: rows of text as they are, centred as asked;
// row 2 scrolls when both are asked to. Label/value rows composed (LabelValueText), neither
// centred nor scrolling.
SerialRows SerialRowsOf(const TwoRows& rows);

}  // namespace kelvo
