#include "platform/win32/Win32BackgroundWork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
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
constexpr UINT kTaskDone = WM_APP + 1;  // a task waits to be completed
constexpr UINT kEnded = WM_APP + 2;     // the thread has ended
constexpr UINT kErrors = WM_APP + 3;    // errors wait to be reported

}  // namespace

// What the worker thread and the owner's thread share. The thread holds it too, so that what it
// touches is there for as long as it runs, whatever becomes of the object. A task is in one of
// its queues at a time: waiting for the thread, or done and waiting for the owner.
struct Win32BackgroundWork::Shared {
  struct Queued {
    const char* what;
    std::unique_ptr<Task> task;
  };

  std::mutex mutex;
  std::condition_variable changed;                                  // the thread has ended
  UniqueHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // a task came, or the finish
  std::deque<Queued> waiting;
  std::deque<std::unique_ptr<Task>> done;
  bool finishing = false;  // no more tasks are taken; the thread ends once those given have run
  bool ended = false;
  const char* running = nullptr;                 // the task that runs
  std::atomic<const char*> vendorCall{nullptr};  // the vendor's call the task is in
  std::deque<std::string> errors;
  HWND window = nullptr;  // the owner's window; none once the object is going

  void Wake() { SetEvent(wake.get()); }

  // Under the mutex.
  void Post(UINT message) {
    if (window != nullptr) PostMessageW(window, message, 0, 0);
  }

  void Report(const std::string& text) {
    std::lock_guard lock(mutex);
    errors.push_back(text);
    Post(kErrors);
  }

  // One task after another until told to finish and none is left. Between tasks the thread hands
  // out its messages, as a thread in a COM apartment must (a control's own windows live there),
  // and its timers tick.
  void Work(MessagePump& pump) {
    std::unique_lock lock(mutex);
    for (;;) {
      while (waiting.empty() && !finishing) {
        lock.unlock();
        const HANDLE event = wake.get();
        MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        pump.ProcessMessages();
        lock.lock();
      }
      if (waiting.empty()) return;
      Queued queued = std::move(waiting.front());
      waiting.pop_front();
      running = queued.what;
      lock.unlock();
      try {
        queued.task->Work();
      } catch (...) {
      }
      lock.lock();
      running = nullptr;
      done.push_back(std::move(queued.task));
      Post(kTaskDone);
    }
  }

  // The thread's whole life: its apartment, queue, timers and devices are made here and let go of
  // here, in the reverse order.
  static void Thread(std::shared_ptr<Shared> shared, Owner& owner, Apartment apartment) {
    {
      // Devices that find no apartment (COM would not start) are closed devices, as on a till
      // without OPOS.
      std::optional<ComApartment> joined;
      if (apartment == Apartment::kSingleThreaded) joined.emplace();
      WatchVendorCalls(&shared->vendorCall);
      Win32MessagePump pump;
      std::optional<Win32TimerHost> timers;
      try {
        timers.emplace([shared](const std::string& text) { shared->Report(text); });
        owner.Make(pump, *timers);
      } catch (const std::exception& error) {
        shared->Report(error.what());
      }
      shared->Work(pump);
      owner.Destroy();
      timers.reset();
      WatchVendorCalls(nullptr);
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->Post(kEnded);
    shared->changed.notify_all();
  }
};

// The owner's side: where tasks are completed, the end is told and errors are reported.
class Win32BackgroundWork::OwnerWindow : public Window {
 public:
  OwnerWindow(std::shared_ptr<Shared> shared, ErrorReport onError)
      : Window(onError), shared_(std::move(shared)), onError_(std::move(onError)) {
    Create({.name = L"KelvoBackgroundWork"}, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
  }

  void ExpectEnd(std::function<void()> ended) { ended_ = std::move(ended); }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kTaskDone:
        return OnTaskDone();
      case kEnded:
        return OnEnded();
      case kErrors:
        return OnErrors();
      default:
        return Default(message, wParam, lParam);
    }
  }

  LRESULT OnTaskDone() {
    std::unique_ptr<Task> task;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->done.empty()) return 0;
      task = std::move(shared_->done.front());
      shared_->done.pop_front();
    }
    task->Complete();
    return 0;
  }

  LRESULT OnEnded() {
    if (std::function<void()> ended = std::exchange(ended_, nullptr)) ended();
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
  std::function<void()> ended_;
};

Win32BackgroundWork::Win32BackgroundWork(Owner& owner, ErrorReport onError, Apartment apartment,
                                         Start start)
    : shared_(std::make_shared<Shared>()),
      window_(std::make_unique<OwnerWindow>(shared_, std::move(onError))),
      owner_(owner),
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
    shared_->waiting.clear();
  }
  shared_->Wake();
  const bool ended = shared_->changed.wait_for(lock, std::chrono::milliseconds(kFinishTimeoutMs),
                                               [this] { return shared_->ended; });
  lock.unlock();
  // Stuck in a task: its devices, and whatever they refer to, are still in use.
  if (!ended) EndProcessNow(1);
  worker_.join();
}

void Win32BackgroundWork::StartThread() {
  try {
    worker_ = std::thread(&Shared::Thread, shared_, std::ref(owner_), apartment_);
  } catch (const std::system_error& error) {
    throw KelvoError(std::string("Starting a thread: ") + error.what());
  }
}

void Win32BackgroundWork::Run(const char* what, std::unique_ptr<Task> task) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->finishing) return;
  }
  if (!worker_.joinable()) StartThread();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->waiting.push_back({what, std::move(task)});
  }
  shared_->Wake();
}

void Win32BackgroundWork::Finish(std::function<void()> ended) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->finishing) return;
    shared_->finishing = true;
    window_->ExpectEnd(std::move(ended));
    if (!worker_.joinable()) {
      // Never started: nothing to let go of.
      shared_->ended = true;
      shared_->Post(kEnded);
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
