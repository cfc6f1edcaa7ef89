#pragma once

#include <windows.h>

#include <vector>

#include "platform/MessagePump.h"

namespace kelvo {

// A thread's real queue (each thread makes its own), and the program's message loop. The loop and
// every wait that processes messages hand each message to one dispatch, which gives the keyboard of
// the dialog windows (a panel of controls) the dialog's navigation first: Tab and Shift+Tab, and
// the buttons' Alt keys.
//
// WM_QUIT met while dispatching inside a wait is not lost: it is remembered, and the loop ends once
// the handler that was waiting returns.
class Win32MessagePump : public MessagePump {
 public:
  uint32_t TickCount() override;
  void ProcessMessages() override;
  void WaitForMessages(uint32_t timeoutMs) override;
  void Pause(uint32_t milliseconds) override;

  // Runs the message loop until WM_QUIT, taken here or inside a wait; ExitCode() then tells its
  // code.
  void Run();
  bool QuitRequested() const { return quitRequested_; }
  int ExitCode() const { return exitCode_; }

  // Keyboard messages for window's controls get a dialog's navigation while window is visible.
  void AddDialogWindow(HWND window);
  void RemoveDialogWindow(HWND window);

 private:
  void Dispatch(MSG& msg);
  void NoteQuit(int exitCode);

  bool quitRequested_ = false;
  int exitCode_ = 0;
  std::vector<HWND> dialogWindows_;
};

}  // namespace kelvo
