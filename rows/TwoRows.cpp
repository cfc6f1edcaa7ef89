#include "rows/TwoRows.h"

#include <utility>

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

}  // namespace kelvo
