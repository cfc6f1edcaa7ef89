#pragma once

#include "platform/LineDisplayControl.h"
#include "server/ServerState.h"
#include "display/opos/SharpDisplayFrames.h"

namespace kelvo {

// The line display control of the display in charge: the OPOS device's, or the newest Sharp
// frame's. None for the serial display or no display, for a Sharp frame without a control, and
// for a control that has faulted: it is not called again until the display is connected anew.
inline LineDisplayControl* LineDisplayInCharge(ServerState::Display display,
                                               LineDisplayControl& opos,
                                               const SharpFrames& sharpFrames) {
  LineDisplayControl* control = nullptr;
  if (display == ServerState::Display::kOpos) {
    control = &opos;
  } else if (display == ServerState::Display::kSharp) {
    const SharpDisplayFrame* frame = sharpFrames.Newest();
    control = frame != nullptr ? frame->control.get() : nullptr;
  }
  return control != nullptr && !control->Faulted() ? control : nullptr;
}

}  // namespace kelvo
