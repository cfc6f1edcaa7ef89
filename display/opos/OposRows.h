#pragma once

#include "platform/LineDisplayControl.h"
#include "platform/MessagePump.h"
#include "platform/StopSignal.h"
#include "rows/TwoRows.h"

namespace kelvo {

// Two rows on an OPOS line display (2 x 20, rows and columns from 0). Row texts are code page
// 1252; a row that stays is laid out for the control (LayOutRow, RowKind::kOposControl: cut to 20,
// control bytes blank, converted to code page 437), a marquee's text is converted whole
// (DisplayRowText). Ends at its next call once stop is set (WorkStopped).
//
// Rows of text: blanks the display and waits 100 ms (dispatching the display thread's messages),
// ends any marquee window, clears the display and writes the rows: static rows at column 0 or
// centred, or one row as a marquee (row 1 wins when both scroll). Errors the control reports
// during the blanking are swallowed; any later error, and a fault inside the control's code at any
// point, propagates and ends the operation.
//
// Label/value rows: each composed to 20 characters, written row 2 first, with no blanking, no wait
// and no centring. Only an error the control reports at the first call (DestroyWindow) is
// swallowed; a fault inside its code is not.
void ShowRowsOnControl(LineDisplayControl& control, MessagePump& pump, const TwoRows& rows,
                       const StopSignal& stop);

}  // namespace kelvo
