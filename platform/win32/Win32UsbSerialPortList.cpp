#include "platform/win32/Win32UsbSerialPortList.h"

#include <windows.h>

#include <setupapi.h>

#include <cwctype>
#include <set>
#include <string>

#include "platform/ComPortList.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/DeviceClasses.h"
#include "platform/win32/Handles.h"

namespace kelvo {

namespace {

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    if (std::towupper(text[i]) != std::towupper(start[i])) return false;
  }
  return true;
}

std::wstring InstanceIdOf(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  DWORD needed = 0;
  SetupDiGetDeviceInstanceIdW(devices, &device, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::wstring id(needed, L'\0');
  if (!SetupDiGetDeviceInstanceIdW(devices, &device, id.data(), needed, &needed)) return {};
  id.resize(wcsnlen(id.c_str(), id.size()));
  return id;
}

// The device's hardware identities, a list of texts ending in an empty one.
std::vector<std::wstring> HardwareIdsOf(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  DWORD type = 0;
  DWORD needed = 0;
  SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_HARDWAREID, &type, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::wstring list(needed / sizeof(wchar_t) + 2, L'\0');  // room for the list's ending
  if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_HARDWAREID, &type,
                                         reinterpret_cast<BYTE*>(list.data()), needed, nullptr) ||
      (type != REG_MULTI_SZ && type != REG_SZ)) {
    return {};
  }
  std::vector<std::wstring> ids;
  for (size_t at = 0; at < list.size() && list[at] != L'\0';) {
    const size_t end = list.find(L'\0', at);
    ids.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return ids;
}

// The port's number from PortName in the device's own registry key.
std::optional<int32_t> PortNumberOf(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  const UniqueDeviceRegistryKey key(
      SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ));
  if (!key) return std::nullopt;
  wchar_t name[32] = {};
  DWORD size = sizeof name - sizeof(wchar_t);  // room for the end of the text
  DWORD type = 0;
  if (RegQueryValueExW(key.get(), L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name),
                       &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  return ComPortNumber(NarrowFromWide(std::wstring_view(name, wcsnlen(name, size / 2)), 1252));
}

class PortCollector {
 public:
  // Adds the USB ports among the devices that classGuid and flags select.
  void AddDevices(const GUID& classGuid, DWORD flags) {
    const UniqueDeviceInfoSet devices(SetupDiGetClassDevsW(&classGuid, nullptr, nullptr, flags));
    if (!devices) return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices.get(), index, &device); ++index) {
      Add(devices.get(), device);
    }
  }

  std::vector<UsbSerialPort> Ports() && { return std::move(ports_); }

 private:
  void Add(HDEVINFO devices, SP_DEVINFO_DATA& device) {
    const std::wstring instanceId = InstanceIdOf(devices, device);
    if (instanceId.empty() || !seen_.insert(Upper(instanceId)).second) return;
    std::optional<UsbVendorProduct> identity = UsbVendorProductOf(instanceId);
    if (!identity) {
      for (const std::wstring& hardwareId : HardwareIdsOf(devices, device)) {
        if ((identity = UsbVendorProductOf(hardwareId))) break;
      }
    }
    if (!identity) return;
    const std::optional<int32_t> port = PortNumberOf(devices, device);
    if (!port) return;
    // A serial number is the instance identity's, and only when that is a USB device's own.
    const std::wstring serial =
        UsbVendorProductOf(instanceId) ? UsbSerialNumberOf(instanceId) : std::wstring();
    ports_.push_back(
        {identity->vendorId, identity->productId, NarrowFromWide(serial, 1252), *port});
  }

  static std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
  }

  std::set<std::wstring> seen_;  // instance identities, which Windows compares in any letters
  std::vector<UsbSerialPort> ports_;
};

}  // namespace

std::optional<UsbVendorProduct> UsbVendorProductOf(std::wstring_view deviceId) {
  // USB\VID_vvvv&PID_pppp
  constexpr std::wstring_view kUsb = L"USB\\";
  if (!StartsWithIgnoringCase(deviceId, kUsb)) return std::nullopt;
  deviceId.remove_prefix(kUsb.size());
  const std::wstring_view identity = deviceId.substr(0, kUsbVendorProductLength);
  // Device identities are ASCII: a wider character is no hexadecimal digit either.
  std::string narrow;
  for (const wchar_t c : identity) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  const std::optional<UsbVendorProduct> device = ReadUsbVendorProduct(narrow);
  if (!device) return std::nullopt;
  deviceId.remove_prefix(identity.size());
  // The product's digits end the identity or one of its parts ("&REV_0100", "&MI_00", "\serial").
  if (!deviceId.empty() && deviceId.front() != L'&' && deviceId.front() != L'\\') {
    return std::nullopt;
  }
  return device;
}

std::wstring UsbSerialNumberOf(std::wstring_view instanceId) {
  const size_t lastSeparator = instanceId.rfind(L'\\');
  const size_t firstSeparator = instanceId.find(L'\\');
  if (lastSeparator == std::wstring_view::npos || lastSeparator == firstSeparator) return {};
  const std::wstring_view last = instanceId.substr(lastSeparator + 1);
  if (last.find(L'&') != std::wstring_view::npos) return {};
  return std::wstring(last);
}

std::vector<UsbSerialPort> Win32UsbSerialPortList::PresentPorts() {
  PortCollector collector;
  collector.AddDevices(kComPortInterface, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  collector.AddDevices(kPortsClass, DIGCF_PRESENT);
  return std::move(collector).Ports();
}

}  // namespace kelvo
