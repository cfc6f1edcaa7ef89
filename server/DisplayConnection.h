#pragma once

#include <string>

#include "display/serial/SerialDisplay.h"
#include "platform/DiagnosticLog.h"
#include "platform/LineDisplayControl.h"
#include "platform/MessagePump.h"
#include "server/DisplayConnector.h"
#include "server/ServerState.h"
#include "server/opos/SharpDisplayFrames.h"

namespace kelvo {

// Turns a display identifier into a connected display. The lower-cased identifier decides the
// kind: containing "sharp", the Sharp terminal's display (a new frame each time, and sharpMode for
// good); else containing "comport", the serial display on the COM port whose number follows the
// word (spaces removed; the word itself must be in lower case); else an OPOS device of that name
// on the main window's control.
//
// Serial failures of any kind give false. OPOS and Sharp: 20 failed attempts give false; errors
// raised by the controls propagate to the caller. The OPOS branch dispatches messages while it
// tries (about 4 s for a device that never opens); the others do not.
//
// Connecting again (after the settings are saved) first lets go of what the last connection of
// the same kind holds, so that the new connection is real:
// - an OPOS device left open, claimed and enabled on the main window's control is disabled,
//   released and closed (a second Open would be refused, and the clean-up's successful Close
//   would then count as a connection to a device that is in fact closed);
// - the newest Sharp frame's device, if that connection succeeded, likewise, before the new frame
//   is made (its claim is exclusive: the new frame could never claim the device);
// - a serial display whose port is not the one the identifier now names is disconnected (its
//   display cleared, its port closed), so that the new port is opened.
// Errors raised while letting go are ignored: the old device is no longer wanted.
//
// Each connection is recorded in the diagnostic log: the identifier, and whether it connected or
// why not.
class DisplayConnection : public DisplayConnector {
 public:
  DisplayConnection(ServerState& state, MessagePump& pump, LineDisplayControl& opos,
                    SerialDisplay& vfd, SharpFrames& sharpFrames,
                    DiagnosticLog& log = NoDiagnosticLog())
      : state_(state), pump_(pump), opos_(opos), vfd_(vfd), sharpFrames_(sharpFrames), log_(log) {}

  bool ConnectDisplay(const std::string& identifier) override;

 private:
  // Each gives the outcome and, when it is false, why.
  bool ConnectSerial(const std::string& identifier, std::string& failure);
  bool ConnectSharp(const std::string& identifier, std::string& failure);
  bool ConnectOpos(const std::string& identifier, std::string& failure);

  ServerState& state_;
  MessagePump& pump_;
  LineDisplayControl& opos_;
  SerialDisplay& vfd_;
  SharpFrames& sharpFrames_;
  DiagnosticLog& log_;
  // Whether the last connection of the kind left its control open, claimed and enabled.
  bool oposConnected_ = false;
  bool sharpConnected_ = false;
};

}  // namespace kelvo
