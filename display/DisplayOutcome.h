#pragma once

#include "platform/DeviceResult.h"

namespace kelvo {

// What a piece of display work came to, handed back from the display thread to the window's thread
// as a value.
struct DisplayOutcome {
  bool connected = false;  // a connection: the display counts as connected
  bool stopped = false;    // the work ended early at its stop signal
  // Failed: the display raised an error, for the error report. Logged already, where the work
  // ended.
  DeviceResult result;
};

}  // namespace kelvo
