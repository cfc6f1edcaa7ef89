#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/BackgroundWork.h"
#include "platform/CashDrawerControl.h"

namespace kelvo {

// A drawer that is an OPOS CashDrawer device. The control is made on the background work's thread
// the first time a drawer is opened and is only ever used there, so that a control or service
// object that blocks (waiting for the drawer) never holds the program.
//
// The device is opened once and stays open; it is claimed (waiting up to kClaimTimeoutMs) and
// enabled only around each opening, then disabled and released again, so that the cash register's
// own program can use the same drawer between our openings. A device that another program holds
// claimed then fails that opening ("claimed by another program"). A fault inside the control's
// code fails the opening; that control is never called again, and the next opening makes a new
// one, as it does after an Open that failed (OPOS installed while the program runs is found).
class OposCashDrawer {
 public:
  using ControlFactory = std::function<std::unique_ptr<CashDrawerControl>()>;
  // The failure's text; empty when OpenDrawer succeeded.
  using Done = std::function<void(const std::string& failure)>;

  static constexpr int32_t kClaimTimeoutMs = 1000;

  OposCashDrawer(BackgroundWork& work, ControlFactory makeControl);
  // A control still there belongs to the work's thread, which may be gone: it is left as it is.
  ~OposCashDrawer();
  OposCashDrawer(const OposCashDrawer&) = delete;
  OposCashDrawer& operator=(const OposCashDrawer&) = delete;

  // Opens the drawer of the OPOS device deviceName; done runs on the program's thread afterwards.
  void Open(const std::string& deviceName, Done done);
  // Closes the device, if one is open, and lets go of the control; done runs afterwards.
  void LetGo(std::function<void()> done);

 private:
  struct Device;

  BackgroundWork& work_;
  std::shared_ptr<Device> device_;
};

}  // namespace kelvo
