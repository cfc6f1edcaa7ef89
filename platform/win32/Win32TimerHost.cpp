#include "platform/win32/Win32TimerHost.h"

#include <exception>
#include <utility>

#include "platform/KelvoError.h"

namespace kelvo {

namespace {
constexpr wchar_t kClassName[] = L"KelvoTimerHost";
}  // namespace

Win32TimerHost::Win32TimerHost(std::function<void(const std::string&)> onError)
    : onError_(std::move(onError)) {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClassW(&wc) != 0;
  }();
  window_ = registered ? CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         GetModuleHandleW(nullptr), nullptr)
                       : nullptr;
  if (window_ == nullptr) throw KelvoError("Cannot create the timer window");
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32TimerHost::~Win32TimerHost() {
  for (auto& [id, onTick] : timers_) KillTimer(window_, id);
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

TimerHost::TimerId Win32TimerHost::StartTimer(uint32_t intervalMs, std::function<void()> onTick) {
  TimerId id = nextId_++;
  if (SetTimer(window_, id, intervalMs == 0 ? 1 : intervalMs, nullptr) == 0) {
    throw KelvoError("Not enough timers are available");
  }
  timers_[id] = std::move(onTick);
  return id;
}

void Win32TimerHost::StopTimer(TimerId id) {
  if (timers_.erase(id) != 0) KillTimer(window_, id);
}

void Win32TimerHost::OnTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // A copy: the callback may stop its own timer, which destroys the stored function.
  std::function<void()> onTick = it->second;
  try {
    onTick();
  } catch (const std::exception& error) {
    onError_(error.what());
  } catch (...) {
    onError_("Unknown error");
  }
}

LRESULT CALLBACK Win32TimerHost::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<Win32TimerHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_TIMER && host != nullptr) {
    host->OnTimer(static_cast<TimerId>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace kelvo
