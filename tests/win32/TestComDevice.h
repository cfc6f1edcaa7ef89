#pragma once

#include <windows.h>

#include <setupapi.h>

#include <string>

#include "platform/win32/DeviceClasses.h"
#include "platform/win32/Handles.h"

namespace kelvo {

// A COM-port device entered into the system's device list as a driver enters its device: in the
// Ports class with instance identity instanceId ("USB\VID_0416&PID_F012\A1B2"), the hardware
// identities hardwareIds (texts, each ending in a null character), PortName portName ("COM7") in
// its registry key, and the COM-port device interface. Empty when it was made; otherwise the call
// that failed and the system's error.
inline std::string MakeComDevice(const std::wstring& instanceId, const std::wstring& hardwareIds,
                                 const std::wstring& portName) {
  const auto failed = [](const char* call) {
    return std::string(call) + ": error " + std::to_string(GetLastError());
  };
  const UniqueDeviceInfoSet devices(SetupDiCreateDeviceInfoList(&kPortsClass, nullptr));
  if (!devices) return failed("SetupDiCreateDeviceInfoList");
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  if (!SetupDiCreateDeviceInfoW(devices.get(), instanceId.c_str(), &kPortsClass,
                                L"USB Serial Device", nullptr, 0, &device)) {
    return failed("SetupDiCreateDeviceInfoW");
  }
  const std::wstring idList = hardwareIds + L'\0';  // the list ends in an empty text
  if (!SetupDiSetDeviceRegistryPropertyW(
          devices.get(), &device, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(idList.c_str()),
          static_cast<DWORD>((idList.size() + 1) * sizeof(wchar_t)))) {
    return failed("SetupDiSetDeviceRegistryPropertyW");
  }
  if (!SetupDiRegisterDeviceInfo(devices.get(), &device, 0, nullptr, nullptr, nullptr)) {
    return failed("SetupDiRegisterDeviceInfo");
  }
  const UniqueDeviceRegistryKey key(SetupDiCreateDevRegKeyW(
      devices.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr));
  if (!key) return failed("SetupDiCreateDevRegKeyW");
  const LONG set = RegSetValueExW(key.get(), L"PortName", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(portName.c_str()),
                                  static_cast<DWORD>((portName.size() + 1) * sizeof(wchar_t)));
  if (set != ERROR_SUCCESS) return "RegSetValueExW PortName: error " + std::to_string(set);
  SP_DEVICE_INTERFACE_DATA deviceInterface{};
  deviceInterface.cbSize = sizeof deviceInterface;
  if (!SetupDiCreateDeviceInterfaceW(devices.get(), &device, &kComPortInterface, nullptr, 0,
                                     &deviceInterface)) {
    return failed("SetupDiCreateDeviceInterfaceW");
  }
  return {};
}

// Removes the device of instanceId, its COM-port interfaces first, as a driver's removal takes
// them with the device. Empty when it was removed; otherwise the call that failed and the error.
inline std::string RemoveComDevice(const std::wstring& instanceId) {
  const auto failed = [](const char* call) {
    return std::string(call) + ": error " + std::to_string(GetLastError());
  };
  const UniqueDeviceInfoSet devices(SetupDiCreateDeviceInfoList(nullptr, nullptr));
  if (!devices) return failed("SetupDiCreateDeviceInfoList");
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  if (!SetupDiOpenDeviceInfoW(devices.get(), instanceId.c_str(), nullptr, 0, &device)) {
    return failed("SetupDiOpenDeviceInfoW");
  }
  SP_DEVICE_INTERFACE_DATA deviceInterface{};
  deviceInterface.cbSize = sizeof deviceInterface;
  while (SetupDiEnumDeviceInterfaces(devices.get(), &device, &kComPortInterface, 0,
                                     &deviceInterface)) {
    if (!SetupDiRemoveDeviceInterface(devices.get(), &deviceInterface)) {
      return failed("SetupDiRemoveDeviceInterface");
    }
  }
  if (!SetupDiRemoveDevice(devices.get(), &device)) return failed("SetupDiRemoveDevice");
  return {};
}

}  // namespace kelvo
