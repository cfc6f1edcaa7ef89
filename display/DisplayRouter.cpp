#include "display/DisplayRouter.h"

#include "display/opos/LineDisplayInCharge.h"
#include "display/opos/OposRows.h"
#include "rows/SerialRows.h"

namespace kelvo {

void DisplayRouter::Show(const TwoRows& rows, const StopSignal& stop) {
  if (inCharge_ != DisplayInCharge::kSerial) {
    LineDisplayControl* control = LineDisplayInCharge(inCharge_, opos_, sharpFrames_);
    if (control != nullptr) ShowRowsOnControl(*control, pump_, rows, stop);
    return;
  }
  serialDisplay_.Show(SerialRowsOf(rows));
}

}  // namespace kelvo
