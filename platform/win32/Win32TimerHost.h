#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "platform/TimerHost.h"
#include "platform/win32/Window.h"

namespace kelvo {

// Timers on one message-only window of their own, which lives as long as the host. Must be
// created and used on the thread that dispatches its messages.
class Win32TimerHost : public TimerHost, private Window {
 public:
  // onError receives the text of any error a timer callback raises; nothing escapes the window
  // procedure.
  explicit Win32TimerHost(ErrorReport onError);
  ~Win32TimerHost() override;

  TimerId StartTimer(uint32_t intervalMs, std::function<void()> onTick) override;
  void StopTimer(TimerId id) override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(TimerId id);

  TimerId nextId_ = 1;
  std::map<TimerId, std::function<void()>> timers_;
};

}  // namespace kelvo
