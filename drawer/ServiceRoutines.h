#pragma once

#include <cstdint>
#include <string>

#include "platform/ServiceControl.h"

namespace kelvo {

// Service-control routines of the port module: install, start, stop and remove a service by name.
// They know nothing of ports. Each opens the local service control manager and the service, makes
// one call and closes the service handle, then the manager handle. The result is 0 on success,
// otherwise the last-error code taken right after the step that failed (opening the manager,
// opening or creating the service, or the call itself).

// Creates a kernel-driver service started on demand, with normal error control, from the driver
// file at path; the name is also its display name.
uint32_t InstallDriverService(ServiceControl& control, const std::string& path,
                              const std::string& name);
// Starts the service without arguments.
uint32_t StartNamedService(ServiceControl& control, const std::string& name);
// Asks the service to stop; the status it reports back is not looked at.
uint32_t StopNamedService(ServiceControl& control, const std::string& name);
// Deletes the service.
uint32_t RemoveNamedService(ServiceControl& control, const std::string& name);

// A device control code by the driver kit's CTL_CODE rule.
constexpr uint32_t MakeControlCode(uint32_t deviceType, uint32_t function, uint32_t method,
                                   uint32_t access) {
  return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

}  // namespace kelvo
