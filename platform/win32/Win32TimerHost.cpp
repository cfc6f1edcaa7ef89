#include "platform/win32/Win32TimerHost.h"

#include <utility>

#include "platform/win32/Win32Error.h"

namespace kelvo {

Win32TimerHost::Win32TimerHost(ErrorReport onError) : Window(std::move(onError)) {
  Create({.name = L"KelvoTimerHost"}, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

Win32TimerHost::~Win32TimerHost() {
  for (auto& [id, onTick] : timers_) KillTimer(Handle(), id);
}

TimerHost::TimerId Win32TimerHost::StartTimer(uint32_t intervalMs, std::function<void()> onTick) {
  TimerId id = nextId_++;
  if (SetTimer(Handle(), id, intervalMs == 0 ? 1 : intervalMs, nullptr) == 0) {
    throw LastWin32Failure("Starting a timer");
  }
  timers_[id] = std::move(onTick);
  return id;
}

void Win32TimerHost::StopTimer(TimerId id) {
  if (timers_.erase(id) != 0) KillTimer(Handle(), id);
}

LRESULT Win32TimerHost::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      return OnTimer(static_cast<TimerId>(wParam));
    default:
      return Default(message, wParam, lParam);
  }
}

LRESULT Win32TimerHost::OnTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return 0;
  // A copy: the callback may stop its own timer, which destroys the stored function.
  std::function<void()> onTick = it->second;
  onTick();
  return 0;
}

}  // namespace kelvo
