#include "platform/win32/Win32ComPortList.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/Handles.h"

namespace kelvo {

namespace {

using PortNumbers = std::set<int32_t>;

void Add(PortNumbers& ports, std::wstring_view name) {
  if (const std::optional<int32_t> number = ComPortNumber(NarrowFromWide(name, 1252))) {
    ports.insert(*number);
  }
}

// The values of SERIALCOMM: a driver's device name, then the port's name ("COM3").
void AddRegisteredPorts(PortNumbers& ports) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                    &opened) != ERROR_SUCCESS) {
    return;
  }
  const UniqueRegistryKey key(opened);
  for (DWORD index = 0;; ++index) {
    wchar_t valueName[256];
    DWORD valueNameLength = static_cast<DWORD>(std::size(valueName));
    wchar_t data[64] = {};
    DWORD dataSize = sizeof data - sizeof(wchar_t);  // room for the end of the text
    DWORD type = 0;
    const LONG result = RegEnumValueW(key.get(), index, valueName, &valueNameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataSize);
    if (result == ERROR_NO_MORE_ITEMS) return;
    // A value too long for a port's name is no port's; the others are still read.
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    Add(ports, std::wstring_view(data, wcsnlen(data, dataSize / sizeof(wchar_t))));
  }
}

// The DOS device names, a list of texts ending in an empty one; the list may need a larger buffer.
void AddDosDevicePorts(PortNumbers& ports) {
  std::wstring names(16384, L'\0');
  for (;;) {
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
    if (length != 0) {
      names.resize(length);
      break;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= (1u << 22)) return;
    names.resize(names.size() * 2);
  }
  for (size_t at = 0; at < names.size() && names[at] != L'\0';) {
    const size_t end = std::min(names.find(L'\0', at), names.size());
    Add(ports, std::wstring_view(names).substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

std::vector<int32_t> Win32ComPortList::ExistingPorts() {
  PortNumbers ports;
  AddRegisteredPorts(ports);
  AddDosDevicePorts(ports);
  return {ports.begin(), ports.end()};
}

}  // namespace kelvo
