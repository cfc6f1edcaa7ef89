#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "drawer/DrawerAnswer.h"
#include "platform/CashDrawerControl.h"
#include "platform/DeviceResult.h"
#include "platform/OposLifeCycle.h"

namespace kelvo {

// A drawer that is an OPOS CashDrawer device. Part of the drawer thread's devices: the control is
// made there the first time a drawer is opened and is used and destroyed there only, so that a
// control or service object that blocks (waiting for the drawer) holds that thread alone.
//
// The device is opened once and stays open; it is claimed (waiting up to kOposClaimTimeoutMs) and
// enabled only around each opening, then disabled and released again, so that the cash register's
// own program can use the same drawer between our openings. An opening that is to be watched
// keeps the device claimed and enabled until the watch ends (EndWatch), since the device keeps
// DrawerOpened current only while enabled; an opening meanwhile uses it as it is. A device that
// another program holds claimed then fails that opening ("claimed by another program", whether the
// claim answers claimed or, having waited, time-out). A fault inside the control's code fails the
// opening; that control is never called again, and the next opening makes a new one, as it does
// after an Open that failed (OPOS installed while the program runs is found).
class OposCashDrawer {
 public:
  using ControlFactory = std::function<std::unique_ptr<CashDrawerControl>()>;

  explicit OposCashDrawer(ControlFactory makeControl) : makeControl_(std::move(makeControl)) {}
  // A control still there is let go of without being called again (its device is not closed).
  ~OposCashDrawer();
  OposCashDrawer(const OposCashDrawer&) = delete;
  OposCashDrawer& operator=(const OposCashDrawer&) = delete;

  // Opens the drawer of the OPOS device deviceName. Succeeds when OpenDrawer did; a failed result
  // says which step failed and the control's answer (see OpenClaimEnable: "Open answered 109
  // (...)", "claimed by another program"; "OpenDrawer answered 111 (...)"), or the text of an
  // error the control raised, a fault in its code included.
  // It is for the caller to log. Raises nothing.
  DeviceResult Open(const std::string& deviceName) { return Open(deviceName, false); }
  // The same; with stayEnabled, a device whose drawer opened stays claimed and enabled for
  // AskState until EndWatch.
  DeviceResult Open(const std::string& deviceName, bool stayEnabled);
  // Reads DrawerOpened of the device kept enabled. An error or a fault of the control is no
  // answer, and so is every later request to a control that faulted. Raises nothing.
  DrawerAnswer AskState();
  // Disables and releases the device kept enabled, if any, as after an opening. Raises nothing.
  void EndWatch();
  // Closes the device, if one is open, and lets go of the control. Raises nothing.
  void LetGo();

 private:
  DeviceResult OpenDrawer(const std::string& deviceName, bool stayEnabled);
  // Drops the control; a faulted one is left as it is, never called again, not even to end it.
  void Discard();

  ControlFactory makeControl_;
  std::unique_ptr<CashDrawerControl> control_;
  // How far the device named is on its way to an opening; kOpen between openings, kEnabled while
  // the drawer is watched.
  OposHeld held_ = OposHeld::kNothing;
  // Why the control last failed to answer DrawerOpened.
  std::string askFailure_;
  std::string deviceName_;
  bool openFailed_ = false;
};

}  // namespace kelvo
