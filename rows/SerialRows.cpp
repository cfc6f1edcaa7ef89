#include "rows/SerialRows.h"

#include "rows/RowLayout.h"

namespace kelvo {

SerialRows SerialRowsOf(const TwoRows& rows) {
  SerialRows serial;
  if (rows.layout == TwoRows::Layout::kLabelValues) {
    // Composed here, converted by the display, once, for its table.
    serial.row1 = LabelValueText(rows.row1);
    serial.row2 = LabelValueText(rows.row2);
    return serial;
  }
  serial.row1 = rows.row1.text;
  serial.row2 = rows.row2.text;
  serial.row1Centred = rows.row1.centred;
  serial.row2Centred = rows.row2.centred;
  if (rows.row2.scrolling) {
    serial.scrolling = SerialRows::Scrolling::kRow2;
  } else if (rows.row1.scrolling) {
    serial.scrolling = SerialRows::Scrolling::kRow1;
  }
  return serial;
}

}  // namespace kelvo
