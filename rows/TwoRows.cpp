#include "rows/TwoRows.h"

#include <cstdint>
#include <utility>

#include "platform/TextUtils.h"
#include "rows/DisplayCharset.h"
#include "rows/RowLayout.h"

namespace kelvo {

DisplayRow TextRow(std::string text, bool centred) {
  DisplayRow row;
  row.text = std::move(text);
  row.centred = centred;
  return row;
}

DisplayRow LabelValueRow(std::string label, std::string value) {
  DisplayRow row;
  row.text = std::move(label);
  row.value = std::move(value);
  return row;
}

std::string MirrorCaption(TwoRows::Layout layout, const DisplayRow& row) {
  return layout == TwoRows::Layout::kLabelValues ? row.text + " " + row.value : row.text;
}

std::string LabelValueText(const DisplayRow& row) {
  return PadToWidth(19 - static_cast<int32_t>(row.value.size()), row.text) + " " + row.value;
}

std::string ShownRowText(TwoRows::Layout layout, const DisplayRow& row) {
  constexpr auto kWidth = static_cast<int32_t>(kRowWidth);
  if (layout == TwoRows::Layout::kLabelValues) {
    return PadToWidth(kWidth, BlankControlBytes(LabelValueText(row)));
  }
  const std::string text = BlankControlBytes(row.text.substr(0, kRowWidth));
  // The serial display's cursor columns count from 1: a row centred at column 8 has 7 blanks
  // before it there.
  const int32_t column = row.centred && !row.scrolling ? CentringColumn(text.size()) : 0;
  const auto blanks = static_cast<size_t>(column > 0 ? column - 1 : 0);
  return PadToWidth(kWidth, std::string(blanks, ' ') + text);
}

}  // namespace kelvo
