#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/BackgroundWork.h"
#include "platform/ErrorReport.h"
#include "platform/win32/Window.h"

namespace kelvo {

// A worker thread of the program (see BackgroundWork), started with the first task, or at once when
// asked (its apartment and devices are then ready by the time the first task comes). The thread
// joins a single-threaded COM apartment for its life when asked (so that its devices may be
// in-process ActiveX controls), makes its own message queue and timers (a message-only window of
// its own), has its owner make the devices, and between tasks and inside their waits hands out
// its messages, as a thread in an apartment must. Its devices, timers and apartment are let go of
// on the thread when it ends.
//
// Completions, the thread's end and its errors (the devices could not be made, a timer callback
// raised one) come back to the thread that made the object, which must dispatch its messages,
// through a message-only window there; errors go to onError.
//
// Destruction: a thread not yet told to finish is told now (tasks not started are dropped), and is
// waited for up to kFinishTimeoutMs. A thread that is stuck in a task (a vendor's call that does
// not return) still uses its devices and whatever they refer to, which must not be freed: the
// process then ends at once (EndProcessNow). The program's end normally finds this out before (see
// ProgramEnd) and never gets here with a stuck thread. The owner must outlive the object.
class Win32BackgroundWork : public BackgroundWork {
 public:
  static constexpr DWORD kFinishTimeoutMs = 2000;

  enum class Apartment { kNone, kSingleThreaded };
  enum class Start { kWithFirstJob, kAtOnce };

  Win32BackgroundWork(Owner& owner, ErrorReport onError, Apartment apartment = Apartment::kNone,
                      Start start = Start::kWithFirstJob);
  ~Win32BackgroundWork() override;
  Win32BackgroundWork(const Win32BackgroundWork&) = delete;
  Win32BackgroundWork& operator=(const Win32BackgroundWork&) = delete;

  void Run(const char* what, std::unique_ptr<Task> task) override;
  void Finish(std::function<void()> ended) override;
  std::string Busy() override;

  // Ends the process at once with exitCode, running nothing of anyone's (no destructors, no
  // library's detach code): for when a thread is stuck in code that may use any of the program's
  // objects. What must survive (the log's last lines) is to be written before.
  [[noreturn]] static void EndProcessNow(int exitCode);

 private:
  struct Shared;
  class OwnerWindow;

  void StartThread();

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<OwnerWindow> window_;
  Owner& owner_;
  const Apartment apartment_;
  std::thread worker_;
};

}  // namespace kelvo
