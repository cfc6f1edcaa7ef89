#pragma once

#include <cstdint>
#include <string>

#include "platform/LineDisplayControl.h"
#include "platform/MessagePump.h"

namespace kelvo {

// Two rows on an OPOS line display (2 x 20, rows and columns from 0). Row texts are code page
// 1252; each is converted to the display's code page on its way to the control.

// Blanks the display and waits 100 ms (dispatching messages: other work of the program runs
// meanwhile), ends any marquee window, clears the display and writes the rows: static
// rows at column 0 or centred, or one row as a marquee (row 1 wins when both scroll). Errors the
// control reports during the blanking are swallowed; any later error, and a fault inside the
// control's code at any point, propagates and ends the operation.
void ShowTwoRowsOnControl(LineDisplayControl& control, MessagePump& pump, const std::string& row1,
                          bool centred1, bool scroll1, const std::string& row2, bool centred2,
                          bool scroll2);

// Writes two composed rows, row 2 first, with no blanking, no wait and no centring. Only an error
// the control reports at the first call (DestroyWindow) is swallowed; a fault inside its code is
// not.
void ShowLabelValueRowsOnControl(LineDisplayControl& control, const std::string& row1,
                                 const std::string& row2);

}  // namespace kelvo
