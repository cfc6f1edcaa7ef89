#pragma once

#include "server/CashDrawer.h"
#include "server/DisplayRequest.h"
#include "server/DisplayRouting.h"
#include "server/MirrorRows.h"
#include "server/ServerState.h"

namespace kelvo {

// The main window's handler of the cash register's requests. Codes 1 and 2 are shown only while
// the display is active: first on the mirror rows, then on the display. Code 3 opens the drawer
// whatever the display's state. Other codes do nothing. The message's result is always 0.
//
// An error from the display layers ends the request where it happened and propagates to the
// caller, whose standard error report shows it; the mirror keeps what was written before.
class RequestIntake {
 public:
  RequestIntake(const ServerState& state, DisplayRouting& routing, MirrorRows& mirror,
                CashDrawer& drawer)
      : state_(state), routing_(routing), mirror_(mirror), drawer_(drawer) {}

  void HandleRequest(const DisplayRequest& request);

 private:
  const ServerState& state_;
  DisplayRouting& routing_;
  MirrorRows& mirror_;
  CashDrawer& drawer_;
};

}  // namespace kelvo
