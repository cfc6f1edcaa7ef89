#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ErrorReport.h"
#include "platform/MessagePump.h"
#include "server/CashDrawer.h"
#include "server/DisplayRequest.h"
#include "display/DisplayRouting.h"
#include "server/MirrorRows.h"
#include "server/ServerState.h"

namespace kelvo {

// The cash register's requests, and the order of the work they and the operator make. A request
// arrives here already answered (the answer is always 0), so the register never waits for a
// device.
//
// Display work runs one piece at a time, never inside another: loading the settings (at start-up,
// and after "&Spara") and showing a request's rows. Codes 1 and 2 are shown only while the display
// is active: first on the mirror rows, then on the display. A display request that arrives while
// display work is in progress (inside its waits, the connection's attempts, its error box) waits,
// and waiting requests collapse to the newest one: the display and the mirror never go back to
// older rows. Settings work waits the same way and goes before any rows waiting; a newer one
// replaces one still waiting. An error of display work ends that piece and is shown in the
// standard error report, whose box belongs to the work: the next piece waits for it to close, so
// boxes never stack.
//
// Code 3 opens the drawer whatever the display's state, once for each request, never merged or
// dropped, and never behind display work: it starts at once, also inside a display wait, a menu
// or a box, unless another opening is in progress, which it then follows in order. Other codes do
// nothing.
//
// Requests that arrive before the settings have been read are kept: the drawer's then as soon as
// its kind is known, the newest rows once the display has been connected and greeted.
class RequestIntake {
 public:
  RequestIntake(const ServerState& state, DisplayRouting& routing, MirrorRows& mirror,
                CashDrawer& drawer, MessagePump& pump, ErrorReport report)
      : state_(state),
        routing_(routing),
        mirror_(mirror),
        drawer_(drawer),
        pump_(pump),
        report_(std::move(report)) {}
  RequestIntake(const RequestIntake&) = delete;
  RequestIntake& operator=(const RequestIntake&) = delete;

  // A request of the cash register, copied out of its message and answered already.
  void HandleRequest(const DisplayRequest& request);

  // Settings work as display work: at once when none is in progress, else as soon as the current
  // piece has ended.
  void RunSettingsWork(std::function<void()> work);

  // The settings have been read (the drawer's kind is known): drawer requests kept until now start.
  void SettingsRead();

  // No drawer request waits or is being served.
  bool DrawersIdle() const { return !drawerBusy_ && drawerRequests_ == 0; }

  // At the program's end: from now on no rows are shown, and messages are dispatched until every
  // drawer request has been served and the drawer has let go of its device, or timeoutMs have
  // passed.
  void FinishDrawers(uint32_t timeoutMs);

 private:
  void RunDisplayWork();
  void ShowRows(const DisplayRequest& request);
  void StartDrawers();
  void DrawerDone();

  const ServerState& state_;
  DisplayRouting& routing_;
  MirrorRows& mirror_;
  CashDrawer& drawer_;
  MessagePump& pump_;
  ErrorReport report_;

  bool displayBusy_ = false;
  std::function<void()> settingsWork_;        // waiting
  std::optional<DisplayRequest> newestRows_;  // waiting
  bool ending_ = false;
  bool settingsRead_ = false;

  uint32_t drawerRequests_ = 0;  // waiting
  bool drawerBusy_ = false;      // an opening is in progress
  bool startingDrawers_ = false;
};

}  // namespace kelvo
