#pragma once

#include <memory>
#include <vector>

#include "drawer/DrawerJobs.h"
#include "drawer/Drawers.h"
#include "drawer/PortAccess.h"
#include "platform/DeadlineNetworkSender.h"
#include "server/DrawerQueue.h"
#include "server/SettingsFields.h"
#include "tests/support/FakeCashDrawerControl.h"
#include "tests/support/FakeDrawerLibrary.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeNameLookup.h"
#include "tests/support/FakeNetworkConnector.h"
#include "tests/support/FakePlatformInfo.h"
#include "tests/support/FakePortDevice.h"
#include "tests/support/FakePortOutput.h"
#include "tests/support/FakePrinterSpooler.h"
#include "tests/support/FakeProcessInfo.h"
#include "tests/support/FakeSerialDevice.h"
#include "tests/support/FakeServiceControl.h"
#include "tests/support/FakeSystemLog.h"
#include "tests/support/FakeWorker.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {

// The cash drawers the server opens, on fakes: the drawer thread (work, on the window thread's
// pump) whose devices are Drawers over a fake of every device, made at once and reachable through
// the pointers below for the test to script, and the window's side: the handle on the thread
// (DrawerJobs) and the drawer queue over it. A network printer is reached as the program reaches
// it, through the DeadlineNetworkSender, here over a fake name service and network on the drawer
// thread's clock. Port writes, service calls and library calls are recorded in one FakeSystemLog on
// the drawer thread's clock. The port module is left for the test to start.
struct DrawerDevices {
  DrawerDevices() { work.devices(); }
  ~DrawerDevices() { work.thread.EndNow(); }
  DrawerDevices(const DrawerDevices&) = delete;
  DrawerDevices& operator=(const DrawerDevices&) = delete;

  FakeMessagePump pump;  // the window's thread
  FakeWorker<Drawers> work{pump, [this](MessagePump& workerPump, TimerHost& workerTimers) {
                             auto madeLibrary = std::make_unique<FakeDrawerLibrary>(system);
                             auto madeSpooler = std::make_unique<FakePrinterSpooler>();
                             auto madeNames = std::make_unique<FakeNameLookup>(work.thread.pump);
                             auto madeNetwork =
                                 std::make_unique<FakeNetworkConnector>(work.thread.pump);
                             auto madeSerial = std::make_unique<FakeSerialDevice>(work.thread.pump);
                             library = madeLibrary.get();
                             spooler = madeSpooler.get();
                             names = madeNames.get();
                             network = madeNetwork.get();
                             serial = madeSerial.get();
                             return std::make_unique<Drawers>(
                                 portAccess, std::move(madeLibrary), std::move(madeSpooler),
                                 std::make_unique<DeadlineNetworkSender>(
                                     std::move(madeNames), std::move(madeNetwork), workerPump),
                                 std::move(madeSerial),
                                 [this] {
                                   auto control = std::make_unique<FakeCashDrawerControl>();
                                   control->script = oposScript;
                                   oposControls.push_back(control.get());
                                   return control;
                                 },
                                 workerPump, workerTimers, log);
                           }};
  FakeSystemLog system{&work.thread.pump};
  FakePlatformInfo platform;
  FakeServiceControl services{system};
  FakePortDevice device{system};
  FakePortOutput output{system};
  RecordingLog log;
  PortAccess portAccess{platform, services, device, output};
  SettingsFields settings;
  DrawerJobs jobs{work, log};
  DrawerQueue drawer{settings, jobs, log};

  // Made with the drawer thread's devices.
  FakeDrawerLibrary* library = nullptr;
  FakePrinterSpooler* spooler = nullptr;
  FakeNameLookup* names = nullptr;
  FakeNetworkConnector* network = nullptr;
  FakeSerialDevice* serial = nullptr;
  std::vector<FakeCashDrawerControl*> oposControls;
  FakeCashDrawerControl::Script oposScript;  // for each control made from now on
};

}  // namespace kelvo
