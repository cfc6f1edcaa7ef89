#include "display/DisplayRouter.h"

#include "display/opos/LineDisplayInCharge.h"
#include "display/opos/OposRows.h"
#include "platform/VendorFault.h"

namespace kelvo {

void DisplayRouter::OnControl(const std::function<void()>& show) {
  try {
    show();
  } catch (const VendorFault& fault) {
    log_.Record("Display control faulted: " + std::string(fault.what()) +
                "; it is not used again until the display is connected anew");
    throw;
  }
}

void DisplayRouter::Show(const TwoRows& rows, const StopSignal& stop) {
  if (inCharge_ == DisplayInCharge::kSerial) return ShowOnSerialDisplay(rows);
  LineDisplayControl* control = LineDisplayInCharge(inCharge_, opos_, sharpFrames_);
  if (control == nullptr) return;
  OnControl([&] {
    if (rows.layout == TwoRows::Layout::kLabelValues) {
      ShowLabelValueRowsOnControl(*control, rows, stop);
    } else {
      ShowTextRowsOnControl(*control, pump_, rows, stop);
    }
  });
}

void DisplayRouter::ShowOnSerialDisplay(const TwoRows& rows) {
  // The clearing and the new rows reach the display in one write.
  SerialDisplay::Frame frame(serialDisplay_);
  serialDisplay_.ClearDisplay();
  if (rows.layout == TwoRows::Layout::kLabelValues) {
    // Composed here and converted by the component, once, for its display's table.
    serialDisplay_.SetRow2(LabelValueText(rows.row2));
    serialDisplay_.SetRow2Centered(false);
    serialDisplay_.SetRow2Scrolling(false);
    serialDisplay_.SetRow1(LabelValueText(rows.row1));
    serialDisplay_.SetRow1Scrolling(false);
    serialDisplay_.SetRow1Centered(false);
  } else {
    // Setting row 2's scrolling last means row 2 wins when both are asked to scroll.
    serialDisplay_.SetRow1(rows.row1.text);
    serialDisplay_.SetRow1Centered(rows.row1.centred);
    serialDisplay_.SetRow1Scrolling(rows.row1.scrolling);
    serialDisplay_.SetRow2(rows.row2.text);
    serialDisplay_.SetRow2Centered(rows.row2.centred);
    serialDisplay_.SetRow2Scrolling(rows.row2.scrolling);
  }
  serialDisplay_.WriteRows();
}

}  // namespace kelvo
