/*
 * Gives both mirror rows the same LED look and passes each row's repaint request, with that row,
 * to OnRowChanged.
 */
#include "ui/LedMirrorRows.h"

namespace kelvo {

LedMirrorRows::LedMirrorRows() {
  SetUp(row1_);
  SetUp(row2_);
}

void LedMirrorRows::SetUp(LedLabel& row) {
  row.OnInvalidate = [this, &row] {
    // Calls a copy, so a handler that replaces OnRowChanged does not destroy the function while it
    // runs.
    if (std::function<void(const LedLabel&)> onRowChanged = OnRowChanged) onRowChanged(row);
  };
  row.SetColumns(19);
  row.SetRows(1);
  row.SetSize(2);
  row.SetOnColor(LedLabel::kLime);
  row.SetOffColor(LedLabel::kUnlitOlive);
  row.SetBgColor(LedLabel::kBlack);
  row.SetCaption(" ");
}

}  // namespace kelvo
