#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/DisplayJobs.h"
#include "display/Displays.h"
#include "tests/support/FakeLineDisplay.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeSerialDevice.h"
#include "tests/support/FakeTimerHost.h"
#include "tests/support/FakeUsbSerialPorts.h"
#include "tests/support/FakeWorker.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {

// The display thread of the server on fakes: the worker (work, on the window thread's pump) whose
// devices are Displays over a fake serial device, a fake OPOS control and fake Sharp controls,
// made at once and reachable through the pointers below for the test to script; and the window's
// side of it, the DisplayJobs, with the window thread's timers. The displays' events go to log.
struct DisplayThreadDevices {
  DisplayThreadDevices() { work.devices(); }
  ~DisplayThreadDevices() { work.thread.EndNow(); }
  DisplayThreadDevices(const DisplayThreadDevices&) = delete;
  DisplayThreadDevices& operator=(const DisplayThreadDevices&) = delete;

  Displays& displays() { return *work.devices(); }

  FakeMessagePump pump;  // the window's thread
  FakeTimerHost windowTimers{pump};
  RecordingLog log;
  FakeWorker<Displays> work{
      pump, [this](MessagePump& workerPump, TimerHost& timers) {
        auto madeSerial = std::make_unique<FakeSerialDevice>(work.thread.pump);
        auto madeOpos = std::make_unique<FakeLineDisplay>();
        auto madeUsbPorts = std::make_unique<FakeUsbSerialPortList>();
        auto madeArrivals = std::make_unique<FakePortArrivals>();
        serial = madeSerial.get();
        opos = madeOpos.get();
        usbPorts = madeUsbPorts.get();
        arrivals = madeArrivals.get();
        return std::make_unique<Displays>(
            std::move(madeSerial), std::move(madeOpos),
            [this] {
              auto control = std::make_unique<FakeLineDisplay>();
              sharpControls.push_back(control.get());
              return control;
            },
            std::move(madeUsbPorts), std::move(madeArrivals), workerPump, timers, log);
      }};
  DisplayJobs display{work, log};

  // Made with the display thread's devices.
  FakeSerialDevice* serial = nullptr;
  FakeLineDisplay* opos = nullptr;
  FakeUsbSerialPortList* usbPorts = nullptr;
  FakePortArrivals* arrivals = nullptr;
  std::vector<FakeLineDisplay*> sharpControls;
};

}  // namespace kelvo
