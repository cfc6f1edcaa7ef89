#pragma once

#include <string>

namespace kelvo {

// One row of the customer display as it was asked for. Texts are code page 1252.
struct DisplayRow {
  std::string text;   // the row's text; a label/value row's label
  std::string value;  // a label/value row's value; empty in a row of text
  bool centred = false;
  bool scrolling = false;

  bool operator==(const DisplayRow&) const = default;
};

// The two rows the customer is to see, as one value: made from the cash register's request (or
// the greeting) on the window's thread, shown on the mirror there and handed on to the display
// thread and the web page, which lay them out for their kind of display (RowLayout.h).
struct TwoRows {
  enum class Layout {
    kTexts,        // two texts, each centred or not; at most one scrolls
    kLabelValues,  // each row a label at the left and a value ending in the last column
  };

  Layout layout = Layout::kTexts;
  DisplayRow row1;
  DisplayRow row2;

  bool operator==(const TwoRows&) const = default;
};

// A row of text, centred or not, that does not scroll.
DisplayRow TextRow(std::string text, bool centred);
// A label/value row.
DisplayRow LabelValueRow(std::string label, std::string value);

// A row as the mirror shows it: the text, or the label, one space and the value (nothing filled
// or cut).
std::string MirrorCaption(TwoRows::Layout layout, const DisplayRow& row);

}  // namespace kelvo
