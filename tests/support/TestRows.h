#pragma once

#include <string>
#include <utility>

#include "rows/TwoRows.h"

namespace kelvo {

// Rows for tests, written the way a reader thinks of them.
inline DisplayRow Row(std::string text, bool centred = false, bool scrolling = false) {
  DisplayRow row = TextRow(std::move(text), centred);
  row.scrolling = scrolling;
  return row;
}
inline TwoRows Texts(DisplayRow row1, DisplayRow row2) {
  return {TwoRows::Layout::kTexts, std::move(row1), std::move(row2)};
}
// A row's text of one byte per character, filled with blanks to the 20 columns of a display.
inline std::string Pad(const std::string& text) {
  return text + std::string(20 - text.size(), ' ');
}
inline TwoRows LabelValues(std::string label1, std::string value1, std::string label2,
                           std::string value2) {
  return {TwoRows::Layout::kLabelValues, LabelValueRow(std::move(label1), std::move(value1)),
          LabelValueRow(std::move(label2), std::move(value2))};
}

}  // namespace kelvo
