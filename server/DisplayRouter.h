#pragma once

#include <string>

#include "display/serial/SerialDisplay.h"
#include "platform/LineDisplayControl.h"
#include "platform/MessagePump.h"
#include "server/DisplayRouting.h"
#include "server/ServerState.h"
#include "server/opos/SharpDisplayFrames.h"

namespace kelvo {

// Routes rows to the display in use, chosen again on every call: the serial display when it is
// connected; else, once a Sharp terminal display has been connected, the newest Sharp frame's
// control; else the main window's OPOS control. A control that is closed simply ignores what it is
// sent, which is the normal state after a failed connection.
class DisplayRouter : public DisplayRouting {
 public:
  DisplayRouter(const ServerState& state, MessagePump& pump, LineDisplayControl& opos,
                SerialDisplay& vfd, const SharpFrames& sharpFrames)
      : state_(state), pump_(pump), opos_(opos), vfd_(vfd), sharpFrames_(sharpFrames) {}

  // Serial: the rows and flags go to the display component, which centres, cuts and scrolls.
  // OPOS: see ShowTwoRowsOnControl (blanking and a 100 ms wait that dispatches messages).
  void ShowTwoRows(const std::string& row1, bool centred1, bool scroll1, const std::string& row2,
                   bool centred2, bool scroll2) override;

  // Each row is the label fitted to 19 - value length, one space and the value: 20 characters
  // with the value at the right edge, unless the value has 19 or more.
  void ShowLabelValueRows(const std::string& label1, const std::string& value1,
                          const std::string& label2, const std::string& value2) override;

 private:
  // The OPOS control in use when the serial display is not connected, or none.
  LineDisplayControl* Control() const;

  const ServerState& state_;
  MessagePump& pump_;
  LineDisplayControl& opos_;
  SerialDisplay& vfd_;
  const SharpFrames& sharpFrames_;
};

}  // namespace kelvo
