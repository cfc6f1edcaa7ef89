#include "platform/win32/Win32ServiceControl.h"

#include <windows.h>

namespace kelvo {

namespace {
SC_HANDLE Sc(ServiceControl::Handle handle) { return reinterpret_cast<SC_HANDLE>(handle); }
ServiceControl::Handle Opaque(SC_HANDLE handle) {
  return reinterpret_cast<ServiceControl::Handle>(handle);
}
}  // namespace

ServiceControl::Handle Win32ServiceControl::OpenManager(uint32_t desiredAccess) {
  return Opaque(OpenSCManagerA(nullptr, nullptr, desiredAccess));
}

ServiceControl::Handle Win32ServiceControl::Create(Handle manager, const Definition& definition) {
  return Opaque(CreateServiceA(Sc(manager), definition.name.c_str(), definition.displayName.c_str(),
                               definition.desiredAccess, definition.serviceType,
                               definition.startType, definition.errorControl,
                               definition.binaryPath.c_str(), nullptr, nullptr, nullptr, nullptr,
                               nullptr));
}

ServiceControl::Handle Win32ServiceControl::Open(Handle manager, const std::string& name,
                                                 uint32_t desiredAccess) {
  return Opaque(OpenServiceA(Sc(manager), name.c_str(), desiredAccess));
}

bool Win32ServiceControl::Start(Handle service) {
  return StartServiceA(Sc(service), 0, nullptr) != FALSE;
}

bool Win32ServiceControl::Control(Handle service, uint32_t control) {
  SERVICE_STATUS status;
  return ControlService(Sc(service), control, &status) != FALSE;
}

bool Win32ServiceControl::Delete(Handle service) { return DeleteService(Sc(service)) != FALSE; }

void Win32ServiceControl::Close(Handle handle) { CloseServiceHandle(Sc(handle)); }

uint32_t Win32ServiceControl::LastError() { return GetLastError(); }

}  // namespace kelvo
