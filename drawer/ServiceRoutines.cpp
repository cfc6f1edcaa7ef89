#include "drawer/ServiceRoutines.h"

#include <functional>

namespace kelvo {

namespace {

using Handle = ServiceControl::Handle;

// The steps all routines share. The error is read before any handle is closed, since closing may
// change it; the service handle is declared last so that it closes first.
uint32_t WithService(ServiceControl& control, uint32_t managerAccess,
                     const std::function<Handle(Handle)>& openService,
                     const std::function<bool(Handle)>& call) {
  UniqueServiceHandle manager(control, control.OpenManager(managerAccess));
  if (!manager) return control.LastError();
  UniqueServiceHandle service(control, openService(manager.Get()));
  if (!service) return control.LastError();
  return call(service.Get()) ? 0 : control.LastError();
}

uint32_t WithNamedService(ServiceControl& control, uint32_t managerAccess, const std::string& name,
                          uint32_t serviceAccess, const std::function<bool(Handle)>& call) {
  return WithService(
      control, managerAccess,
      [&](Handle manager) { return control.Open(manager, name, serviceAccess); }, call);
}

}  // namespace

uint32_t InstallDriverService(ServiceControl& control, const std::string& path,
                              const std::string& name) {
  const ServiceControl::Definition definition{
      .name = name,
      .displayName = name,
      .desiredAccess = ServiceControl::kServiceAllAccess,
      .serviceType = ServiceControl::kKernelDriver,
      .startType = ServiceControl::kDemandStart,
      .errorControl = ServiceControl::kErrorNormal,
      .binaryPath = path,
  };
  // Creating the service is the routine's whole call: once it exists there is nothing more to do.
  return WithService(
      control, ServiceControl::kManagerAllAccess,
      [&](Handle manager) { return control.Create(manager, definition); },
      [](Handle) { return true; });
}

uint32_t StartNamedService(ServiceControl& control, const std::string& name) {
  return WithNamedService(control, ServiceControl::kManagerConnect, name,
                          ServiceControl::kServiceStart,
                          [&](Handle service) { return control.Start(service); });
}

uint32_t StopNamedService(ServiceControl& control, const std::string& name) {
  return WithNamedService(
      control, ServiceControl::kManagerConnect, name, ServiceControl::kServiceStop,
      [&](Handle service) { return control.Control(service, ServiceControl::kControlStop); });
}

uint32_t RemoveNamedService(ServiceControl& control, const std::string& name) {
  return WithNamedService(control, ServiceControl::kManagerAllAccess, name,
                          ServiceControl::kServiceAllAccess,
                          [&](Handle service) { return control.Delete(service); });
}

}  // namespace kelvo
