#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "platform/TimerHost.h"

namespace kelvo {

// Timers on one message-only window of their own. Must be created and used on the thread that
// dispatches its messages.
class Win32TimerHost : public TimerHost {
 public:
  // onError receives the text of any error a timer callback raises; nothing escapes the window
  // procedure.
  explicit Win32TimerHost(std::function<void(const std::string&)> onError);
  ~Win32TimerHost() override;
  Win32TimerHost(const Win32TimerHost&) = delete;
  Win32TimerHost& operator=(const Win32TimerHost&) = delete;

  TimerId StartTimer(uint32_t intervalMs, std::function<void()> onTick) override;
  void StopTimer(TimerId id) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnTimer(TimerId id);

  std::function<void(const std::string&)> onError_;
  HWND window_ = nullptr;
  TimerId nextId_ = 1;
  std::map<TimerId, std::function<void()>> timers_;
};

}  // namespace kelvo
