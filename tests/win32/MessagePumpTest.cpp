#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/MessageWait.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32TimerHost.h"

namespace kelvo {
namespace {

// A window that records the WM_COPYDATA texts it receives.
class CopyDataWindow {
 public:
  CopyDataWindow() {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"KelvoTestCopyData";
      return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd_ = CreateWindowExW(0, L"KelvoTestCopyData", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~CopyDataWindow() { DestroyWindow(hwnd_); }

  HWND hwnd_;
  std::vector<std::pair<std::string, DWORD>> received;  // text, tick when handled

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CopyDataWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_COPYDATA && self != nullptr) {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      self->received.emplace_back(std::string(static_cast<const char*>(data->lpData), data->cbData),
                                  GetTickCount());
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

TEST(Win32MessagePump, WaitReturnsNoEarlierThanAskedAndHandlesASentRequestAtOnce) {
  Win32MessagePump pump;
  CopyDataWindow window;
  const DWORD start = GetTickCount();
  std::atomic<DWORD> sentAt{0};
  std::atomic<bool> answered{false};
  std::thread sender([&] {
    Sleep(30);
    std::string text =
        "Hej\xA4"
        "Kalle";
    COPYDATASTRUCT data{1, static_cast<DWORD>(text.size()), text.data()};
    sentAt = GetTickCount();
    // With a time-out: a sender later than the wait would otherwise block for good, as the join
    // below dispatches nothing.
    DWORD_PTR result = 0;
    answered = SendMessageTimeoutW(window.hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                   SMTO_NORMAL, 5000, &result) != 0;
  });
  WaitWithMessages(pump, 150);
  const DWORD elapsed = GetTickCount() - start;
  sender.join();

  EXPECT_GE(elapsed, 150u);
  EXPECT_TRUE(answered) << "the request was sent after the wait had ended";
  ASSERT_EQ(window.received.size(), 1u);
  EXPECT_EQ(window.received[0].first,
            "Hej\xA4"
            "Kalle");
  // Handled while the wait went on, not when it ended (generous bound for a loaded machine).
  EXPECT_LT(window.received[0].second - sentAt.load(), 100u);
}

TEST(Win32MessagePump, AQuitMetInsideAWaitIsRemembered) {
  Win32MessagePump pump;
  PostQuitMessage(7);
  WaitWithMessages(pump, 10);
  EXPECT_TRUE(pump.QuitRequested());
  EXPECT_EQ(pump.ExitCode(), 7);
}

TEST(Win32TimerHost, TicksArriveThroughTheQueueAndStopFromInsideTheCallback) {
  std::vector<std::string> errors;
  Win32MessagePump pump;
  Win32TimerHost host([&](const std::string& e) { errors.push_back(e); });
  int ticks = 0;
  TimerHost::TimerId id = TimerHost::kNoTimer;
  id = host.StartTimer(10, [&] {
    if (++ticks == 3) host.StopTimer(id);
  });
  int failing = 0;
  TimerHost::TimerId bad = TimerHost::kNoTimer;
  bad = host.StartTimer(10, [&] {
    host.StopTimer(bad);
    ++failing;
    throw KelvoError("tick failed");
  });
  WaitWithMessages(pump, 300);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(failing, 1);
  EXPECT_EQ(errors, std::vector<std::string>{"tick failed"});
}

}  // namespace
}  // namespace kelvo
