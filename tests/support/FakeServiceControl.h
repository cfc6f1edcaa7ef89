#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/ServiceControl.h"
#include "tests/support/FakeSystemLog.h"

namespace kelvo {

// A service control manager holding services in memory. Services can be created, opened, started,
// stopped and deleted as on a real machine (opening a missing one fails with 1060, creating an
// existing one with 1073, stopping one that does not run with 1062), and the test can make any
// step fail with an error code of its choice. Every call is logged, for example
//   OpenSCManagerA(0xF003F) -> 1
//   OpenServiceA(1, "zlportio", 0x20) -> failed 1060
//   ControlService(2, 1) -> true
//   CloseServiceHandle(2)
// Handles count up from 1 and are never reused. A deleted service is gone at once, running or not.
class FakeServiceControl : public ServiceControl {
 public:
  enum class Step { kOpenManager, kCreateService, kOpenService, kStart, kControl, kDelete };

  struct Service {
    Definition definition;
    bool running = false;
  };

  explicit FakeServiceControl(FakeSystemLog& log) : log_(log) {}

  Handle OpenManager(uint32_t desiredAccess) override;
  Handle Create(Handle manager, const Definition& definition) override;
  Handle Open(Handle manager, const std::string& name, uint32_t desiredAccess) override;
  bool Start(Handle service) override;
  bool Control(Handle service, uint32_t control) override;
  bool Delete(Handle service) override;
  void Close(Handle handle) override;
  uint32_t LastError() override { return log_.lastError; }

  // --- Script ---
  // From now on the step fails with error (0: works again).
  void Fail(Step step, uint32_t error) { failures_[step] = error; }
  // A service that exists before the program runs.
  void AddService(const Definition& definition, bool running);

  // --- Record ---
  const std::map<std::string, Service>& Services() const { return services_; }
  // Handles opened and not closed yet.
  const std::set<Handle>& OpenHandles() const { return open_; }

 private:
  Handle NewHandle();
  // The error the step is scripted to fail with, or 0.
  uint32_t FailureOf(Step step) const;
  // Fails a call: sets the last error and logs the call's failure.
  void Failed(const std::string& call, uint32_t error);
  Service* ServiceOf(Handle handle);

  FakeSystemLog& log_;
  std::map<Step, uint32_t> failures_;
  std::map<std::string, Service> services_;
  std::map<Handle, std::string> serviceHandles_;
  std::set<Handle> open_;
  Handle nextHandle_ = 1;
};

}  // namespace kelvo
