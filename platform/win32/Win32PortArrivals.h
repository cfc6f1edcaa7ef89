#pragma once

#include <windows.h>

#include "platform/UsbSerialPorts.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Window.h"

namespace kelvo {

// Word that COM ports came or went, from the system's device notifications: a message-only window
// of its own, registered for the COM-port device interface, whose WM_DEVICECHANGE arrivals and
// removals (of a COM-port interface, or of a port) reach the handler. Made, used and destroyed on
// one thread, whose message dispatch delivers the calls; the registration ends and the window is
// destroyed with the object. Under Wine the system sends no such word when a device is made with
// SetupAPI or a port appears in the prefix, so there the handler is never called.
class Win32PortArrivals : public PortArrivals, private Window {
 public:
  // onError receives the text of any error the handler raises; nothing escapes the window
  // procedure. It also hears, at once, when the system will not register the window: no word
  // comes then, and whoever needs a port finds it by asking the device list again later. Raises
  // KelvoError with the system's reason when the window cannot be made.
  explicit Win32PortArrivals(ErrorReport onError);
  ~Win32PortArrivals() override;

  void Watch(Handler handler) override;

  // The class of the window, by which a test finds it among the message-only windows.
  static constexpr const wchar_t* kWindowClass = L"KelvoPortArrivals";

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDeviceChange(WPARAM event, LPARAM data);

  Handler handler_;
  UniqueDeviceNotification registration_;
};

}  // namespace kelvo
