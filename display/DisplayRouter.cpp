#include "display/DisplayRouter.h"

#include "display/opos/LineDisplayInCharge.h"
#include "display/opos/OposRows.h"
#include "platform/VendorFault.h"
#include "rows/SerialRows.h"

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
  if (inCharge_ != DisplayInCharge::kSerial) {
    LineDisplayControl* control = LineDisplayInCharge(inCharge_, opos_, sharpFrames_);
    if (control != nullptr) OnControl([&] { ShowRowsOnControl(*control, pump_, rows, stop); });
    return;
  }
  serialDisplay_.Show(SerialRowsOf(rows));
}

}  // namespace kelvo
