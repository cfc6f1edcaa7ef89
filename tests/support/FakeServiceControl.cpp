#include "tests/support/FakeServiceControl.h"

#include <string>

namespace kelvo {

namespace {
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorServiceDoesNotExist = 1060;
constexpr uint32_t kErrorServiceNotActive = 1062;
constexpr uint32_t kErrorServiceExists = 1073;
constexpr uint32_t kErrorServiceAlreadyRunning = 1056;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
}  // namespace

ServiceControl::Handle FakeServiceControl::NewHandle() {
  const Handle handle = nextHandle_++;
  open_.insert(handle);
  return handle;
}

uint32_t FakeServiceControl::FailureOf(Step step) const {
  const auto found = failures_.find(step);
  return found == failures_.end() ? 0 : found->second;
}

void FakeServiceControl::Failed(const std::string& call, uint32_t error) {
  log_.lastError = error;
  log_.Record(call + " -> failed " + std::to_string(error));
}

FakeServiceControl::Service* FakeServiceControl::ServiceOf(Handle handle) {
  const auto name = serviceHandles_.find(handle);
  if (name == serviceHandles_.end() || open_.count(handle) == 0) return nullptr;
  const auto service = services_.find(name->second);
  return service == services_.end() ? nullptr : &service->second;
}

void FakeServiceControl::AddService(const Definition& definition, bool running) {
  services_[definition.name] = Service{definition, running};
}

ServiceControl::Handle FakeServiceControl::OpenManager(uint32_t desiredAccess) {
  const std::string call = "OpenSCManagerA(" + FakeSystemLog::Hex(desiredAccess) + ")";
  if (const uint32_t error = FailureOf(Step::kOpenManager)) {
    Failed(call, error);
    return 0;
  }
  const Handle handle = NewHandle();
  log_.Record(call + " -> " + std::to_string(handle));
  return handle;
}

ServiceControl::Handle FakeServiceControl::Create(Handle manager, const Definition& definition) {
  const std::string call =
      "CreateServiceA(" + std::to_string(manager) + ", " + Quoted(definition.name) + ", " +
      Quoted(definition.displayName) + ", " + FakeSystemLog::Hex(definition.desiredAccess) + ", " +
      std::to_string(definition.serviceType) + ", " + std::to_string(definition.startType) + ", " +
      std::to_string(definition.errorControl) + ", " + Quoted(definition.binaryPath) + ")";
  uint32_t error = FailureOf(Step::kCreateService);
  if (error == 0 && open_.count(manager) == 0) error = kErrorInvalidHandle;
  if (error == 0 && services_.count(definition.name) != 0) error = kErrorServiceExists;
  if (error != 0) {
    Failed(call, error);
    return 0;
  }
  services_[definition.name] = Service{definition, false};
  const Handle handle = NewHandle();
  serviceHandles_[handle] = definition.name;
  log_.Record(call + " -> " + std::to_string(handle));
  return handle;
}

ServiceControl::Handle FakeServiceControl::Open(Handle manager, const std::string& name,
                                                uint32_t desiredAccess) {
  const std::string call = "OpenServiceA(" + std::to_string(manager) + ", " + Quoted(name) + ", " +
                           FakeSystemLog::Hex(desiredAccess) + ")";
  uint32_t error = FailureOf(Step::kOpenService);
  if (error == 0 && open_.count(manager) == 0) error = kErrorInvalidHandle;
  if (error == 0 && services_.count(name) == 0) error = kErrorServiceDoesNotExist;
  if (error != 0) {
    Failed(call, error);
    return 0;
  }
  const Handle handle = NewHandle();
  serviceHandles_[handle] = name;
  log_.Record(call + " -> " + std::to_string(handle));
  return handle;
}

bool FakeServiceControl::Start(Handle service) {
  const std::string call = "StartServiceA(" + std::to_string(service) + ")";
  Service* target = ServiceOf(service);
  uint32_t error = FailureOf(Step::kStart);
  if (error == 0 && target == nullptr) error = kErrorInvalidHandle;
  if (error == 0 && target->running) error = kErrorServiceAlreadyRunning;
  if (error != 0) {
    Failed(call, error);
    return false;
  }
  target->running = true;
  log_.Record(call + " -> true");
  return true;
}

bool FakeServiceControl::Control(Handle service, uint32_t control) {
  const std::string call =
      "ControlService(" + std::to_string(service) + ", " + std::to_string(control) + ")";
  Service* target = ServiceOf(service);
  uint32_t error = FailureOf(Step::kControl);
  if (error == 0 && target == nullptr) error = kErrorInvalidHandle;
  if (error == 0 && control == kControlStop && !target->running) error = kErrorServiceNotActive;
  if (error != 0) {
    Failed(call, error);
    return false;
  }
  if (control == kControlStop) target->running = false;
  log_.Record(call + " -> true");
  return true;
}

bool FakeServiceControl::Delete(Handle service) {
  const std::string call = "DeleteService(" + std::to_string(service) + ")";
  uint32_t error = FailureOf(Step::kDelete);
  if (error == 0 && ServiceOf(service) == nullptr) error = kErrorInvalidHandle;
  if (error != 0) {
    Failed(call, error);
    return false;
  }
  services_.erase(serviceHandles_[service]);
  log_.Record(call + " -> true");
  return true;
}

void FakeServiceControl::Close(Handle handle) {
  open_.erase(handle);
  log_.Record("CloseServiceHandle(" + std::to_string(handle) + ")");
}

}  // namespace kelvo
