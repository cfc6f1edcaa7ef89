#include "display/DisplayRouter.h"

#include "display/DisplayCharset.h"
#include "platform/VendorFault.h"
#include "display/opos/LineDisplayInCharge.h"
#include "platform/TextUtils.h"
#include "display/opos/OposRows.h"

namespace kelvo {

namespace {
std::string LabelValueRow(const std::string& label, const std::string& value) {
  return PadToWidth(19 - static_cast<int32_t>(value.size()), label) + " " + value;
}
}  // namespace

void DisplayRouter::OnControl(const std::function<void()>& show) {
  try {
    show();
  } catch (const VendorFault& fault) {
    log_.Record("Display control faulted: " + std::string(fault.what()) +
                "; it is not used again until the display is connected anew");
    throw;
  }
}

void DisplayRouter::ShowTwoRows(const std::string& row1, bool centred1, bool scroll1,
                                const std::string& row2, bool centred2, bool scroll2) {
  if (state_.display == ServerState::Display::kSerial) {
    // The clearing and the new rows reach the display in one write.
    SerialDisplay::Frame frame(vfd_);
    vfd_.ClearDisplay();
    // Setting row 2's scrolling last means row 2 wins when both are asked to scroll.
    vfd_.SetRow1(row1);
    vfd_.SetRow1Centered(centred1);
    vfd_.SetRow1Scrolling(scroll1);
    vfd_.SetRow2(row2);
    vfd_.SetRow2Centered(centred2);
    vfd_.SetRow2Scrolling(scroll2);
    vfd_.WriteRows();
    return;
  }
  if (LineDisplayControl* control = LineDisplayInCharge(state_.display, opos_, sharpFrames_)) {
    OnControl([&] {
      ShowTwoRowsOnControl(*control, pump_, row1, centred1, scroll1, row2, centred2, scroll2);
    });
  }
}

void DisplayRouter::ShowLabelValueRows(const std::string& label1, const std::string& value1,
                                       const std::string& label2, const std::string& value2) {
  const std::string row1 = LabelValueRow(label1, value1);
  const std::string row2 = LabelValueRow(label2, value2);
  if (state_.display == ServerState::Display::kSerial) {
    SerialDisplay::Frame frame(vfd_);
    vfd_.ClearDisplay();
    vfd_.SetRow2(ConvertDisplayText(row2));
    vfd_.SetRow2Centered(false);
    vfd_.SetRow2Scrolling(false);
    vfd_.SetRow1(ConvertDisplayText(row1));
    vfd_.SetRow1Scrolling(false);
    vfd_.SetRow1Centered(false);
    vfd_.WriteRows();
    return;
  }
  if (LineDisplayControl* control = LineDisplayInCharge(state_.display, opos_, sharpFrames_)) {
    OnControl([&] { ShowLabelValueRowsOnControl(*control, row1, row2); });
  }
}

}  // namespace kelvo
