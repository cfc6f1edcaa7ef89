#pragma once

#include <cstdint>
#include <functional>

#include "platform/DiagnosticLog.h"
#include "display/DisplayConnection.h"
#include "server/RequestIntake.h"

namespace kelvo {

// The program's end, run once: after "Avsluta" or the close question's "&Ja" have ended the
// message loop, and when the session ends, where Windows may end the process as soon as the
// window has answered. In order: the drawers asked for are opened, the display is let go of (the
// OPOS device disabled, released and closed, the Sharp frame's likewise, the serial display
// cleared and its port closed), the shell's own last steps run (the icon leaves the notification
// area, the port driver's service goes if the program made it), and "Ended" is logged. A fault or
// error while the display is let go of is logged; the rest goes on.
class ProgramEnd {
 public:
  // How long the end waits for drawer requests still being served.
  static constexpr uint32_t kFinishDrawersMs = 5000;

  ProgramEnd(RequestIntake& intake, DisplayConnection& connection, DiagnosticLog& log,
             std::function<void()> shellSteps)
      : intake_(intake), connection_(connection), log_(log), shellSteps_(std::move(shellSteps)) {}
  ProgramEnd(const ProgramEnd&) = delete;
  ProgramEnd& operator=(const ProgramEnd&) = delete;

  void Run();
  bool Done() const { return done_; }

 private:
  RequestIntake& intake_;
  DisplayConnection& connection_;
  DiagnosticLog& log_;
  std::function<void()> shellSteps_;
  bool done_ = false;
};

}  // namespace kelvo
