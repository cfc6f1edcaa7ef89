#pragma once

#include "server/CashDrawer.h"
#include "server/DisplayQueue.h"
#include "server/DisplayRequest.h"
#include "server/ServerState.h"
#include "server/StatusBoard.h"

namespace kelvo {

// The cash register's requests, on the window's thread. A request arrives here already copied and
// answered (the answer is always 0), so the register never waits for a device; here it only
// becomes work for others, and nothing here waits either:
// - codes 1 and 2 become two rows (centred as the settings say, for code 1), for the display
//   queue, which shows them on the mirror and the display while the display is active;
// - code 3 opens the cash drawer, whatever the display's state, once for each request;
// - other codes do nothing.
// Each request is counted on the status board, by where it came from.
class RequestIntake {
 public:
  RequestIntake(const ServerState& state, DisplayQueue& display, CashDrawer& drawer,
                StatusBoard& status)
      : state_(state), display_(display), drawer_(drawer), status_(status) {}
  RequestIntake(const RequestIntake&) = delete;
  RequestIntake& operator=(const RequestIntake&) = delete;

  void HandleRequest(const DisplayRequest& request, TillStatus::RequestSource source);

 private:
  const ServerState& state_;
  DisplayQueue& display_;
  CashDrawer& drawer_;
  StatusBoard& status_;
};

}  // namespace kelvo
