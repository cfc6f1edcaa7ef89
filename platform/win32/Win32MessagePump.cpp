#include "platform/win32/Win32MessagePump.h"

#include <windows.h>

namespace kelvo {

uint32_t Win32MessagePump::TickCount() { return GetTickCount(); }

void Win32MessagePump::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      NoteQuit(static_cast<int>(msg.wParam));
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32MessagePump::WaitForMessages(uint32_t timeoutMs) {
  // MWMO_INPUTAVAILABLE: wake also for messages that were already in the queue before this call,
  // not only for new ones. Sent messages (a WM_COPYDATA of the cash register) wake it too.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void Win32MessagePump::NoteQuit(int exitCode) {
  quitRequested_ = true;
  exitCode_ = exitCode;
}

}  // namespace kelvo
