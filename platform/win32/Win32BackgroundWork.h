#pragma once

#include <windows.h>

#include <memory>
#include <thread>

#include "platform/BackgroundWork.h"
#include "platform/win32/Window.h"

namespace kelvo {

// BackgroundWork on a thread of its own, started with the first job. Completions come back to the
// thread that made the object (which must dispatch its messages) through a message-only window.
// An error a completion raises goes to the window's error report. With a COM apartment, the
// thread joins a single-threaded apartment for its life, so that jobs can make and use in-process
// ActiveX controls (an OPOS control) there.
class Win32BackgroundWork : public BackgroundWork {
 public:
  // How long destruction waits for a job that is running.
  static constexpr DWORD kFinishTimeoutMs = 2000;

  enum class Apartment { kNone, kSingleThreaded };

  explicit Win32BackgroundWork(ErrorReport onError, Apartment apartment = Apartment::kNone);
  ~Win32BackgroundWork() override;
  Win32BackgroundWork(const Win32BackgroundWork&) = delete;
  Win32BackgroundWork& operator=(const Win32BackgroundWork&) = delete;

  void Run(Job job, Completion completion) override;

 private:
  struct Shared;
  class CompletionWindow;

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<CompletionWindow> window_;
  std::thread worker_;
  uint32_t lastNumber_ = 0;  // the number of the last job given
  const Apartment apartment_;
};

}  // namespace kelvo
