#pragma once

#include "platform/MessagePump.h"

namespace kelvo {

// The thread's real queue. WM_QUIT met while dispatching is not lost: it is remembered, and the
// program's message loop ends once the handler that was waiting returns.
class Win32MessagePump : public MessagePump {
 public:
  uint32_t TickCount() override;
  void ProcessMessages() override;
  void WaitForMessages(uint32_t timeoutMs) override;

  bool QuitRequested() const { return quitRequested_; }
  int ExitCode() const { return exitCode_; }
  // Records a WM_QUIT that the program's own loop received.
  void NoteQuit(int exitCode);

 private:
  bool quitRequested_ = false;
  int exitCode_ = 0;
};

}  // namespace kelvo
