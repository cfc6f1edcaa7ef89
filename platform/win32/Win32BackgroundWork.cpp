#include "platform/win32/Win32BackgroundWork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/KelvoError.h"
#include "platform/win32/ComApartment.h"
#include "platform/win32/Handles.h"
#include "platform/win32/VendorCall.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32TimerHost.h"

namespace kelvo {

namespace {

// Messages of the owner's window.
constexpr UINT kJobDone = WM_APP + 1;  // wParam: the job's number
constexpr UINT kEnded = WM_APP + 2;    // the thread has ended
constexpr UINT kErrors = WM_APP + 3;   // errors wait to be reported

}  // namespace

// What the worker thread and the owner's thread share. The thread holds it too, so that what it
// touches is there for as long as it runs, whatever becomes of the object.
struct Win32BackgroundWork::Shared {
  struct Queued {
    uint32_t number;
    const char* what;
    Job job;
  };

  std::mutex mutex;
  std::condition_variable changed;                                  // the thread has ended
  UniqueHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // a job came, or the finish
  std::deque<Queued> jobs;
  bool finishing = false;  // no more jobs are taken; the thread ends once those given have run
  bool ended = false;
  const char* running = nullptr;                 // the job that runs
  std::atomic<const char*> vendorCall{nullptr};  // the vendor's call the job is in
  std::deque<std::string> errors;
  HWND window = nullptr;  // the owner's window; none once the object is going

  void Wake() { SetEvent(wake.get()); }

  // Under the mutex.
  void Post(UINT message, WPARAM wParam) {
    if (window != nullptr) PostMessageW(window, message, wParam, 0);
  }

  void Report(const std::string& text) {
    std::lock_guard lock(mutex);
    errors.push_back(text);
    Post(kErrors, 0);
  }

  // One job after another until told to finish and none is left. Between jobs the thread hands out
  // its messages, as a thread in a COM apartment must (a control's own windows live there), and
  // its timers tick.
  void Work(MessagePump& pump, Devices* devices) {
    std::unique_lock lock(mutex);
    for (;;) {
      while (jobs.empty() && !finishing) {
        lock.unlock();
        const HANDLE event = wake.get();
        MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        pump.ProcessMessages();
        lock.lock();
      }
      if (jobs.empty()) return;
      Queued queued = std::move(jobs.front());
      jobs.pop_front();
      running = queued.what;
      lock.unlock();
      if (devices != nullptr) {
        try {
          queued.job(*devices);
        } catch (...) {
        }
      }
      queued.job = nullptr;  // what the job holds is let go of on this thread
      lock.lock();
      running = nullptr;
      Post(kJobDone, queued.number);
    }
  }

  // The thread's whole life: its apartment, queue, timers and devices are made here and let go of
  // here, in the reverse order.
  static void Thread(std::shared_ptr<Shared> shared, MakeDevices makeDevices, Apartment apartment) {
    {
      // Devices that find no apartment (COM would not start) are closed devices, as on a till
      // without OPOS.
      std::optional<ComApartment> joined;
      if (apartment == Apartment::kSingleThreaded) joined.emplace();
      WatchVendorCalls(&shared->vendorCall);
      Win32MessagePump pump;
      std::optional<Win32TimerHost> timers;
      std::unique_ptr<Devices> devices;
      try {
        timers.emplace([shared](const std::string& text) { shared->Report(text); });
        devices = makeDevices(pump, *timers);
      } catch (const std::exception& error) {
        shared->Report(error.what());
      }
      shared->Work(pump, devices.get());
      devices.reset();
      timers.reset();
      WatchVendorCalls(nullptr);
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->Post(kEnded, 0);
    shared->changed.notify_all();
  }
};

// The owner's side: where completions, the end and errors are delivered.
class Win32BackgroundWork::OwnerWindow : public Window {
 public:
  OwnerWindow(std::shared_ptr<Shared> shared, ErrorReport onError)
      : Window(onError), shared_(std::move(shared)), onError_(std::move(onError)) {
    Create({.name = L"KelvoBackgroundWork"}, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
  }

  void Expect(uint32_t number, Completion completion) {
    if (completion) completions_.emplace(number, std::move(completion));
  }
  void ExpectEnd(Completion ended) { ended_ = std::move(ended); }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kJobDone:
        return OnJobDone(static_cast<uint32_t>(wParam));
      case kEnded:
        return OnEnded();
      case kErrors:
        return OnErrors();
      default:
        return Default(message, wParam, lParam);
    }
  }

  LRESULT OnJobDone(uint32_t number) {
    auto found = completions_.find(number);
    if (found == completions_.end()) return 0;
    const Completion completion = std::move(found->second);
    completions_.erase(found);
    completion();
    return 0;
  }

  LRESULT OnEnded() {
    if (Completion ended = std::exchange(ended_, nullptr)) ended();
    return 0;
  }

  LRESULT OnErrors() {
    for (;;) {
      std::string text;
      {
        std::lock_guard lock(shared_->mutex);
        if (shared_->errors.empty()) return 0;
        text = std::move(shared_->errors.front());
        shared_->errors.pop_front();
      }
      if (onError_) onError_(text);
    }
  }

  std::shared_ptr<Shared> shared_;
  ErrorReport onError_;
  std::map<uint32_t, Completion> completions_;
  Completion ended_;
};

Win32BackgroundWork::Win32BackgroundWork(MakeDevices makeDevices, ErrorReport onError,
                                         Apartment apartment, Start start)
    : shared_(std::make_shared<Shared>()),
      window_(std::make_unique<OwnerWindow>(shared_, std::move(onError))),
      makeDevices_(std::move(makeDevices)),
      apartment_(apartment) {
  shared_->window = window_->Handle();
  if (start == Start::kAtOnce) StartThread();
}

Win32BackgroundWork::~Win32BackgroundWork() {
  if (!worker_.joinable()) return;
  std::unique_lock lock(shared_->mutex);
  shared_->window = nullptr;
  if (!shared_->finishing) {
    shared_->finishing = true;
    shared_->jobs.clear();
  }
  shared_->Wake();
  const bool ended = shared_->changed.wait_for(lock, std::chrono::milliseconds(kFinishTimeoutMs),
                                               [this] { return shared_->ended; });
  lock.unlock();
  // Stuck in a job: its devices, and whatever they refer to, are still in use.
  if (!ended) EndProcessNow(1);
  worker_.join();
}

void Win32BackgroundWork::StartThread() {
  try {
    worker_ = std::thread(&Shared::Thread, shared_, makeDevices_, apartment_);
  } catch (const std::system_error& error) {
    throw KelvoError(std::string("Starting a thread: ") + error.what());
  }
}

void Win32BackgroundWork::Run(const char* what, Job job, Completion completion) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->finishing) return;
  }
  if (!worker_.joinable()) StartThread();
  {
    std::lock_guard lock(shared_->mutex);
    const uint32_t number = ++lastNumber_;
    window_->Expect(number, std::move(completion));
    shared_->jobs.push_back({number, what, std::move(job)});
  }
  shared_->Wake();
}

void Win32BackgroundWork::Finish(Completion ended) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->finishing) return;
    shared_->finishing = true;
    window_->ExpectEnd(std::move(ended));
    if (!worker_.joinable()) {
      // Never started: nothing to let go of.
      shared_->ended = true;
      shared_->Post(kEnded, 0);
      return;
    }
  }
  shared_->Wake();
}

std::string Win32BackgroundWork::Busy() {
  std::lock_guard lock(shared_->mutex);
  if (const char* call = shared_->vendorCall.load()) return call;
  return shared_->running != nullptr ? shared_->running : "";
}

void Win32BackgroundWork::EndProcessNow(int exitCode) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
  std::abort();  // not reached
}

}  // namespace kelvo
