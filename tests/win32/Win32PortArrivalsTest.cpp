#include "platform/win32/Win32PortArrivals.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <dbt.h>

#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/win32/DeviceClasses.h"

namespace kelvo {
namespace {

// The window that carries the system's word, as the system would send it.
HWND ArrivalsWindow() {
  return FindWindowExW(HWND_MESSAGE, nullptr, Win32PortArrivals::kWindowClass, nullptr);
}

template <typename Data>
LRESULT SendDeviceChange(WPARAM event, const Data& data) {
  return SendMessageW(ArrivalsWindow(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&data));
}

TEST(Win32PortArrivals, ArrivalsAndRemovalsOfComPortsReachTheHandler) {
  std::vector<std::string> errors;
  std::vector<bool> calls;
  {
    Win32PortArrivals arrivals([&](const std::string& text) { errors.push_back(text); });
    ASSERT_NE(ArrivalsWindow(), nullptr);
    DEV_BROADCAST_DEVICEINTERFACE_W comPort{};
    comPort.dbcc_size = sizeof comPort;
    comPort.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    comPort.dbcc_classguid = kComPortInterface;
    DEV_BROADCAST_DEVICEINTERFACE_W otherInterface = comPort;
    otherInterface.dbcc_classguid = kPortsClass;
    DEV_BROADCAST_PORT_W port{};
    port.dbcp_size = sizeof port;
    port.dbcp_devicetype = DBT_DEVTYP_PORT;
    DEV_BROADCAST_HDR volume{};
    volume.dbch_size = sizeof volume;
    volume.dbch_devicetype = DBT_DEVTYP_VOLUME;

    SendDeviceChange(DBT_DEVICEARRIVAL, comPort);  // before Watch: no one to tell
    arrivals.Watch([&](bool arrived) { calls.push_back(arrived); });
    SendDeviceChange(DBT_DEVICEARRIVAL, comPort);
    SendDeviceChange(DBT_DEVICEREMOVECOMPLETE, comPort);
    SendDeviceChange(DBT_DEVICEREMOVEPENDING, comPort);
    SendDeviceChange(DBT_DEVICEQUERYREMOVE, comPort);
    SendDeviceChange(DBT_DEVICEARRIVAL, otherInterface);
    SendDeviceChange(DBT_DEVICEARRIVAL, volume);
    SendDeviceChange(DBT_DEVICEREMOVECOMPLETE, port);
    SendMessageW(ArrivalsWindow(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ(calls, (std::vector<bool>{true, false, false}));

    // An error of the handler goes to the report, not through the window procedure.
    arrivals.Watch([](bool) { throw KelvoError("the handler failed"); });
    SendDeviceChange(DBT_DEVICEARRIVAL, comPort);
    EXPECT_EQ(errors, std::vector<std::string>{"the handler failed"});

    arrivals.Watch({});
    SendDeviceChange(DBT_DEVICEARRIVAL, comPort);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(errors.size(), 1u);
  }
  EXPECT_EQ(ArrivalsWindow(), nullptr) << "the window goes with the object";
}

}  // namespace
}  // namespace kelvo
