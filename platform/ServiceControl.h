#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace kelvo {

// The service control manager of the local machine, call for call. Every call reports success the
// way the system does (a handle or true); on failure the thread's last-error code says why and
// must be read before any other call. Handles are opaque; 0 is none. Texts are code page 1252.
class ServiceControl {
 public:
  using Handle = uintptr_t;

  static constexpr uint32_t kManagerConnect = 0x0001;     // SC_MANAGER_CONNECT
  static constexpr uint32_t kManagerAllAccess = 0xF003F;  // SC_MANAGER_ALL_ACCESS
  static constexpr uint32_t kServiceStart = 0x0010;       // SERVICE_START
  static constexpr uint32_t kServiceStop = 0x0020;        // SERVICE_STOP
  static constexpr uint32_t kServiceAllAccess = 0xF01FF;  // SERVICE_ALL_ACCESS
  static constexpr uint32_t kKernelDriver = 1;            // SERVICE_KERNEL_DRIVER
  static constexpr uint32_t kDemandStart = 3;             // SERVICE_DEMAND_START
  static constexpr uint32_t kErrorNormal = 1;             // SERVICE_ERROR_NORMAL
  static constexpr uint32_t kControlStop = 1;             // SERVICE_CONTROL_STOP

  // A new service. Load order group, tag, dependencies, account and password are always none.
  struct Definition {
    std::string name;
    std::string displayName;
    uint32_t desiredAccess = 0;
    uint32_t serviceType = 0;
    uint32_t startType = 0;
    uint32_t errorControl = 0;
    std::string binaryPath;
    bool operator==(const Definition&) const = default;
  };

  virtual ~ServiceControl() = default;

  // The manager of the local machine's default database.
  virtual Handle OpenManager(uint32_t desiredAccess) = 0;
  virtual Handle Create(Handle manager, const Definition& definition) = 0;
  virtual Handle Open(Handle manager, const std::string& name, uint32_t desiredAccess) = 0;
  // Starts the service without arguments.
  virtual bool Start(Handle service) = 0;
  // Sends a control code; the status the service reports back is not kept.
  virtual bool Control(Handle service, uint32_t control) = 0;
  virtual bool Delete(Handle service) = 0;
  virtual void Close(Handle handle) = 0;
  // The thread's last-error code.
  virtual uint32_t LastError() = 0;
};

// Owns one handle of a ServiceControl and closes it when it goes out of scope, so handles opened
// in one scope close in the reverse order of their opening.
class UniqueServiceHandle {
 public:
  UniqueServiceHandle(ServiceControl& control, ServiceControl::Handle handle)
      : control_(control), handle_(handle) {}
  ~UniqueServiceHandle() {
    if (handle_ != 0) control_.Close(handle_);
  }
  UniqueServiceHandle(const UniqueServiceHandle&) = delete;
  UniqueServiceHandle& operator=(const UniqueServiceHandle&) = delete;

  ServiceControl::Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != 0; }

 private:
  ServiceControl& control_;
  ServiceControl::Handle handle_;
};

}  // namespace kelvo
