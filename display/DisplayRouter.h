#pragma once

#include <functional>
#include <string>

#include "display/serial/SerialDisplay.h"
#include "platform/DiagnosticLog.h"
#include "platform/LineDisplayControl.h"
#include "platform/MessagePump.h"
#include "display/DisplayRouting.h"
#include "server/ServerState.h"
#include "display/opos/SharpDisplayFrames.h"

namespace kelvo {

// Routes rows to the display in charge (ServerState::display), chosen again on every call: the
// serial display, the OPOS control, or the newest Sharp frame's control; with none (after a
// failed connection) nothing is sent. A control that has faulted counts as no display: nothing is
// sent to it until it is connected anew. A fault inside a control's code while it shows rows is
// recorded in the diagnostic log and raised.
class DisplayRouter : public DisplayRouting {
 public:
  DisplayRouter(const ServerState& state, MessagePump& pump, LineDisplayControl& opos,
                SerialDisplay& vfd, const SharpFrames& sharpFrames,
                DiagnosticLog& log = NoDiagnosticLog())
      : state_(state), pump_(pump), opos_(opos), vfd_(vfd), sharpFrames_(sharpFrames), log_(log) {}

  // Serial: the rows and flags go to the display component, which centres, cuts and scrolls.
  // OPOS: see ShowTwoRowsOnControl (blanking and a 100 ms wait that dispatches messages).
  void ShowTwoRows(const std::string& row1, bool centred1, bool scroll1, const std::string& row2,
                   bool centred2, bool scroll2) override;

  // Each row is the label fitted to 19 - value length, one space and the value: 20 characters
  // with the value at the right edge, unless the value has 19 or more.
  void ShowLabelValueRows(const std::string& label1, const std::string& value1,
                          const std::string& label2, const std::string& value2) override;

 private:
  // Runs show, which calls the control; a fault in the control's code is logged on its way to the
  // caller.
  void OnControl(const std::function<void()>& show);

  const ServerState& state_;
  MessagePump& pump_;
  LineDisplayControl& opos_;
  SerialDisplay& vfd_;
  const SharpFrames& sharpFrames_;
  DiagnosticLog& log_;
};

}  // namespace kelvo
