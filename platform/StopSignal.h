#pragma once

#include <atomic>
#include <exception>
#include <memory>

namespace kelvo {

// A request to stop a piece of work, shared by the thread that asks and the work that looks: the
// window's thread asks (newer settings came, the program is ending), the work on another thread
// looks before each of its steps and ends at the next one. Copies share one signal; it is set once
// and never cleared.
class StopSignal {
 public:
  StopSignal() : requested_(std::make_shared<std::atomic<bool>>(false)) {}

  void Request() const { requested_->store(true); }
  bool Requested() const { return requested_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> requested_;
};

// Raised by work that found its stop signal set at one of its steps. Deliberately not a
// KelvoError: code that swallows a device's ordinary errors lets it pass, and it is never shown to
// the operator.
class WorkStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "the work was stopped"; }
};

}  // namespace kelvo
