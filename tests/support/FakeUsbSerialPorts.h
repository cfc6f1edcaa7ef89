#pragma once

#include <vector>

#include "platform/UsbSerialPorts.h"

namespace kelvo {

// The USB COM ports the test says are present, and how often they were asked for.
class FakeUsbSerialPortList : public UsbSerialPortList {
 public:
  std::vector<UsbSerialPort> present;
  int asked = 0;

  std::vector<UsbSerialPort> PresentPorts() override {
    ++asked;
    return present;
  }
};

// Word of COM ports coming and going, when the test gives it.
class FakePortArrivals : public PortArrivals {
 public:
  void Watch(Handler handler) override { handler_ = std::move(handler); }
  void Arrive() {
    if (handler_) handler_(true);
  }
  void Leave() {
    if (handler_) handler_(false);
  }

 private:
  Handler handler_;
};

}  // namespace kelvo
