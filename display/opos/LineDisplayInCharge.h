#pragma once

#include "display/DisplayInCharge.h"
#include "display/opos/SharpFrames.h"
#include "platform/LineDisplayControl.h"

namespace kelvo {

// The line display control of the display in charge: the OPOS device's, or the newest Sharp
// frame's. None for the serial display or no display, for a Sharp frame without a control, and
// for a control that has faulted: it is not called again until the display is connected anew.
inline LineDisplayControl* LineDisplayInCharge(DisplayInCharge display, LineDisplayControl& opos,
                                               const SharpFrames& sharpFrames) {
  LineDisplayControl* control = nullptr;
  if (display == DisplayInCharge::kOpos) {
    control = &opos;
  } else if (display == DisplayInCharge::kSharp) {
    const SharpDisplayFrame* frame = sharpFrames.Newest();
    control = frame != nullptr ? frame->control.get() : nullptr;
  }
  return control != nullptr && !control->Faulted() ? control : nullptr;
}

}  // namespace kelvo
