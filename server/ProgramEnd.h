#pragma once

#include <cstdint>
#include <functional>

#include "platform/DiagnosticLog.h"
#include "platform/MessagePump.h"
#include "server/CashDrawer.h"
#include "server/CustomerPage.h"
#include "server/DisplayQueue.h"

namespace kelvo {

// The program's end, run once on the window's thread: after "Avsluta" or the close question's
// "&Ja" have ended the message loop, and when the session ends, where Windows may end the process
// as soon as the window has answered. In order:
// 1. The display's work, the drawer's and the web page's are told to end: the display's piece in
// progress ends at
//    its next step (nothing is opened, claimed or enabled afterwards) and nothing waiting starts;
//    drawer openings asked for before still run (a pulse in progress always ends), later drawer
//    requests are logged as not opened. Each thread then lets go of its devices (the display in
//    charge disabled, released and closed, or cleared and its port closed; the OPOS cash drawer
//    closed) and ends. The web page closes every connection and its thread ends.
// 2. The window's thread waits for all three, dispatching messages (the cash register is still
//    answered), at most kEndTimeoutMs. A thread stuck in a call that does not return is named in
//    the diagnostic log with that call; it is left as it is (ThreadsEnded() is false), and the
//    caller ends the process without destroying anything such a thread may still use.
// 3. The shell's own last steps (the icon leaves the notification area, the port driver's service
//    goes if the program made it), "Ended" as the log's last line, and the log's own end (its
//    lines written out before Windows may end the process).
class ProgramEnd {
 public:
  static constexpr uint32_t kEndTimeoutMs = 3000;

  ProgramEnd(DisplayQueue& display, CashDrawer& drawer, CustomerPage& page, MessagePump& pump,
             DiagnosticLog& log, std::function<void()> shellSteps,
             std::function<void()> endLog = nullptr)
      : display_(display),
        drawer_(drawer),
        page_(page),
        pump_(pump),
        log_(log),
        shellSteps_(std::move(shellSteps)),
        endLog_(std::move(endLog)) {}
  ProgramEnd(const ProgramEnd&) = delete;
  ProgramEnd& operator=(const ProgramEnd&) = delete;

  void Run();
  bool Done() const { return done_; }
  // After Run: whether the display, drawer and web page threads have ended.
  bool ThreadsEnded() const { return threadsEnded_; }

 private:
  DisplayQueue& display_;
  CashDrawer& drawer_;
  CustomerPage& page_;
  MessagePump& pump_;
  DiagnosticLog& log_;
  std::function<void()> shellSteps_;
  std::function<void()> endLog_;
  bool done_ = false;
  bool threadsEnded_ = false;
};

}  // namespace kelvo
