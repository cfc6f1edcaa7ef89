#include "platform/win32/Win32BackgroundWork.h"

#include "platform/win32/ComApartment.h"
#include "platform/win32/Handles.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace kelvo {

namespace {

constexpr UINT kJobDone = WM_APP + 1;  // wParam: the job's number

}  // namespace

// What the work thread and the program's thread share. The work thread holds it too, so that a
// thread abandoned in a job that never returns still has what it touches when it does.
struct Win32BackgroundWork::Shared {
  std::mutex mutex;
  std::condition_variable changed;                                  // a job ended
  UniqueHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // a job came, or the stop
  std::deque<std::pair<uint32_t, Job>> jobs;
  bool running = false;  // a job is running
  bool stopping = false;
  HWND window = nullptr;  // where finished jobs are reported; none once the object is going

  void Wake() { SetEvent(wake.get()); }

  // The work thread's loop: one job after another until told to stop. Between jobs the thread
  // hands out its messages, as a thread in a COM apartment must (a control's own windows live
  // there).
  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      while (!stopping && jobs.empty()) {
        lock.unlock();
        const HANDLE event = wake.get();
        MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        lock.lock();
      }
      if (stopping) return;
      auto [number, job] = std::move(jobs.front());
      jobs.pop_front();
      running = true;
      lock.unlock();
      try {
        job();
      } catch (...) {
      }
      job = nullptr;  // what the job holds is let go of on this thread
      lock.lock();
      running = false;
      if (window != nullptr) PostMessageW(window, kJobDone, number, 0);
      changed.notify_all();
    }
  }
};

class Win32BackgroundWork::CompletionWindow : public Window {
 public:
  explicit CompletionWindow(ErrorReport onError) : Window(std::move(onError)) {
    Create({.name = L"KelvoBackgroundWork"}, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
  }

  void Expect(uint32_t number, Completion completion) {
    completions_.emplace(number, std::move(completion));
  }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kJobDone:
        return OnJobDone(static_cast<uint32_t>(wParam));
      default:
        return Default(message, wParam, lParam);
    }
  }

  LRESULT OnJobDone(uint32_t number) {
    auto found = completions_.find(number);
    if (found == completions_.end()) return 0;
    const Completion completion = std::move(found->second);
    completions_.erase(found);
    if (completion) completion();
    return 0;
  }

  std::map<uint32_t, Completion> completions_;
};

Win32BackgroundWork::Win32BackgroundWork(ErrorReport onError, Apartment apartment)
    : shared_(std::make_shared<Shared>()),
      window_(std::make_unique<CompletionWindow>(std::move(onError))),
      apartment_(apartment) {
  shared_->window = window_->Handle();
}

Win32BackgroundWork::~Win32BackgroundWork() {
  std::unique_lock lock(shared_->mutex);
  shared_->window = nullptr;
  shared_->jobs.clear();
  const bool finished = shared_->changed.wait_for(lock, std::chrono::milliseconds(kFinishTimeoutMs),
                                                  [this] { return !shared_->running; });
  shared_->stopping = true;
  shared_->Wake();
  lock.unlock();
  if (!worker_.joinable()) return;
  if (finished) {
    worker_.join();
  } else {
    // Stuck in a job's code: the thread goes with the process.
    worker_.detach();
  }
}

void Win32BackgroundWork::Run(Job job, Completion completion) {
  const uint32_t number = ++lastNumber_;
  window_->Expect(number, std::move(completion));
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.emplace_back(number, std::move(job));
  }
  shared_->Wake();
  if (!worker_.joinable()) {
    worker_ = std::thread([shared = shared_, apartment = apartment_] {
      // Jobs that find no apartment (COM would not start) meet closed devices, as a till without
      // OPOS does.
      std::optional<ComApartment> joined;
      if (apartment == Apartment::kSingleThreaded) joined.emplace();
      shared->Work();
    });
  }
}

}  // namespace kelvo
