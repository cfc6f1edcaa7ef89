#include "platform/win32/Win32MessagePump.h"

#include <algorithm>

namespace kelvo {

uint32_t Win32MessagePump::TickCount() { return GetTickCount(); }

void Win32MessagePump::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      NoteQuit(static_cast<int>(msg.wParam));
      continue;
    }
    Dispatch(msg);
  }
}

void Win32MessagePump::WaitForMessages(uint32_t timeoutMs) {
  // MWMO_INPUTAVAILABLE: wake also for messages that were already in the queue before this call,
  // not only for new ones. Sent messages (a WM_COPYDATA of the cash register) wake it too.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void Win32MessagePump::Pause(uint32_t milliseconds) { Sleep(milliseconds); }

void Win32MessagePump::Run() {
  MSG msg;
  while (!quitRequested_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) return;
    if (got == 0) return NoteQuit(static_cast<int>(msg.wParam));
    Dispatch(msg);
  }
}

void Win32MessagePump::AddDialogWindow(HWND window) { dialogWindows_.push_back(window); }

void Win32MessagePump::RemoveDialogWindow(HWND window) { std::erase(dialogWindows_, window); }

void Win32MessagePump::Dispatch(MSG& msg) {
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    for (const HWND dialog : dialogWindows_) {
      // Only the window's own controls are its business; IsDialogMessage leaves others alone.
      if (IsWindowVisible(dialog) && IsDialogMessageW(dialog, &msg)) return;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32MessagePump::NoteQuit(int exitCode) {
  quitRequested_ = true;
  exitCode_ = exitCode;
}

}  // namespace kelvo
