#pragma once

#include <string>

#include "platform/LineDisplayControl.h"
#include "platform/MessagePump.h"

namespace kelvo {

// Opens, claims (1000 ms) and enables the OPOS device deviceName on control, in up to 20
// attempts. An attempt succeeds only when the open, the claim and the enabling all did (ResultCode
// 0 after each); one that fails anywhere disables, releases and closes the control, and the next
// attempt follows. True when an attempt succeeded: the device is then open, claimed and enabled.
// A device that another program has claimed, or that refuses to be enabled, is not connected.
//
// With a pump (the OPOS device's control), each attempt first dispatches the waiting messages and
// a failed open is followed by a 200 ms wait that dispatches messages too; the window and drawer
// requests are then served while the device connects. Without one (the Sharp frame's control)
// nothing is dispatched. Errors raised by the control itself propagate.
bool OpenClaimEnable(LineDisplayControl& control, const std::string& deviceName, MessagePump* pump);

// Disables, releases and closes the device on control, in that order; results are not looked at.
// Errors raised by the control propagate.
void DisableReleaseClose(LineDisplayControl& control);

}  // namespace kelvo
