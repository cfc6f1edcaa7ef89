#include "platform/win32/Win32UsbSerialPortList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/CodePage.h"
#include "tests/win32/TestComDevice.h"

namespace kelvo {

// "0416:F012 SN=A1B2 COM7", for the failures' messages.
void PrintTo(const UsbSerialPort& port, std::ostream* out) {
  *out << std::hex << std::uppercase << std::setfill('0') << std::setw(4) << port.vendorId << ':'
       << std::setw(4) << port.productId << std::dec << " SN=" << port.serialNumber << " COM"
       << port.portNumber;
}

namespace {

TEST(UsbVendorProduct, TheVendorAndProductOfAUsbDeviceIdentityOnly) {
  struct Case {
    const wchar_t* id;
    std::optional<UsbVendorProduct> identity;
  };
  const Case cases[] = {
      {L"USB\\VID_0416&PID_F012", UsbVendorProduct{0x0416, 0xF012}},
      {L"usb\\vid_0416&pid_f012\\A1B2", UsbVendorProduct{0x0416, 0xF012}},
      {L"USB\\VID_0403&PID_6001&REV_0600", UsbVendorProduct{0x0403, 0x6001}},
      {L"USB\\VID_FFFF&PID_0000&MI_00\\6&2C3A&0&0000", UsbVendorProduct{0xFFFF, 0x0000}},
      {L"USB\\VID_0416&PID_F0123", std::nullopt},  // a fifth digit: another identity's
      {L"USB\\VID_0416&PID_F01", std::nullopt},
      {L"USB\\VID_04G6&PID_F012", std::nullopt},
      {L"USB\\VID_0416\\PID_F012", std::nullopt},
      {L"FTDIBUS\\VID_0403+PID_6001+A1\\0000", std::nullopt},
      {L"ACPI\\PNP0501\\1", std::nullopt},
      {L"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsbVendorProductOf(c.id), c.identity) << NarrowFromWide(c.id, 1252);
  }
}

TEST(UsbVendorProduct, TheSerialNumberIsTheInstanceIdentitysLastPartWithoutAnAmpersand) {
  struct Case {
    const wchar_t* id;
    const wchar_t* serial;
  };
  const Case cases[] = {
      {L"USB\\VID_0416&PID_F012\\A1B2", L"A1B2"},
      {L"USB\\VID_0416&PID_F012\\5&1A2B3C4D&0&2", L""},  // made up by Windows
      {L"USB\\VID_0416&PID_F012", L""},
      {L"USB\\VID_0416&PID_F012\\", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsbSerialNumberOf(c.id), c.serial) << NarrowFromWide(c.id, 1252);
  }
}

// Devices made in the test's prefix, removed again at the end.
class UsbSerialPortListTest : public ::testing::Test {
 protected:
  void Make(const std::wstring& instanceId, const std::wstring& hardwareIds,
            const std::wstring& portName) {
    const std::string error = MakeComDevice(instanceId, hardwareIds, portName);
    ASSERT_EQ(error, "") << NarrowFromWide(instanceId, 1252);
    made_.push_back(instanceId);
  }
  void Remove(const std::wstring& instanceId) {
    EXPECT_EQ(RemoveComDevice(instanceId), "") << NarrowFromWide(instanceId, 1252);
    made_.erase(std::remove(made_.begin(), made_.end(), instanceId), made_.end());
  }
  ~UsbSerialPortListTest() override {
    for (const std::wstring& id : made_) RemoveComDevice(id);
  }

  // The ports found, in a fixed order.
  static std::vector<UsbSerialPort> Present() {
    std::vector<UsbSerialPort> ports = Win32UsbSerialPortList().PresentPorts();
    std::sort(ports.begin(), ports.end(), [](const UsbSerialPort& a, const UsbSerialPort& b) {
      return a.portNumber < b.portNumber;
    });
    return ports;
  }

  std::vector<std::wstring> made_;
};

TEST_F(UsbSerialPortListTest, FindsEachUsbComDeviceOnceWithItsPortAndSerialNumber) {
  const std::wstring usbIds =
      std::wstring(L"USB\\VID_0416&PID_F012&REV_0100") + L'\0' + L"USB\\VID_0416&PID_F012" + L'\0';
  Make(L"USB\\VID_0416&PID_F012\\A1B2", usbIds, L"COM7");
  Make(L"USB\\VID_0416&PID_F012\\6&2A4F&0&1", usbIds, L"COM12");
  // A driver of its own bus: the USB identity only among the hardware identities.
  Make(L"FTDIBUS\\VID_0403+PID_6001+FT1\\0000",
       std::wstring(L"FTDIBUS\\COMPORT&VID_0403&PID_6001") + L'\0' + L"USB\\VID_0403&PID_6001" +
           L'\0',
       L"COM4");
  // Not USB devices, and a USB device whose port has no COM name.
  Make(L"ACPI\\PNP0501\\9", std::wstring(L"*PNP0501") + L'\0', L"COM9");
  Make(L"USB\\VID_0416&PID_F013\\C3", usbIds, L"LPT3");

  const std::vector<UsbSerialPort> expected = {
      {0x0403, 0x6001, "", 4},
      {0x0416, 0xF012, "A1B2", 7},
      {0x0416, 0xF012, "", 12},
  };
  EXPECT_EQ(Present(), expected);

  // Gone once removed; the port of a device made again is its new one.
  Remove(L"USB\\VID_0416&PID_F012\\A1B2");
  Make(L"USB\\VID_0416&PID_F012\\A1B2", usbIds, L"COM3");
  const std::vector<UsbSerialPort> replugged = {
      {0x0416, 0xF012, "A1B2", 3},
      {0x0403, 0x6001, "", 4},
      {0x0416, 0xF012, "", 12},
  };
  EXPECT_EQ(Present(), replugged);
}

}  // namespace
}  // namespace kelvo
