#pragma once

#include <functional>

namespace kelvo {

// Opens the cash drawer of the kind chosen in the settings. Failures are never reported to the
// operator. An opening may take time (a pulse, a vendor's library holding the solenoid) but never
// blocks the caller or dispatches messages: done runs once it has ended, from the message
// dispatch, or before OpenCashDrawer returns when there was nothing to wait for. One opening at a
// time: the caller starts the next one once done has run.
class CashDrawer {
 public:
  virtual ~CashDrawer() = default;
  virtual void OpenCashDrawer(std::function<void()> done) = 0;
  // At the program's end, once no opening is in progress: lets go of what the drawer holds (an
  // open device); done runs afterwards.
  virtual void LetGo(std::function<void()> done) { done(); }
};

}  // namespace kelvo
