#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "drawer/DrawerKind.h"
#include "drawer/DrawerWatch.h"
#include "drawer/OposCashDrawer.h"
#include "drawer/PortAccess.h"
#include "drawer/ReceiptPrinterDrawer.h"
#include "log/DiagnosticLog.h"
#include "platform/DeviceResult.h"
#include "platform/DrawerLibrary.h"
#include "platform/MessagePump.h"
#include "platform/NetworkSender.h"
#include "platform/PrinterSpooler.h"
#include "platform/SerialDevice.h"
#include "platform/TimerHost.h"

namespace kelvo {

// The cash drawers, as the drawer thread owns them: the Sharp drawer library, the spooler, the
// network and the COM port of a receipt printer, and the OPOS cash drawer control, made, called
// and destroyed on that thread only, since nothing is known of a vendor's code's safety from other
// threads and any of them may take as long as it likes.
//
// An opening, by the choice's kind:
//   Olivetti         byte 1 to port 0x4B8, 200 ms, byte 0
//   Olivetti VX      word 12 to port 0x4B8, 200 ms, byte 1
//   Sharp 1 and 2    OpenDrawer(1) or OpenDrawer(2) of the Sharp drawer library
//   receipt printer  the drawer kick to the printer (ReceiptPrinterDrawer)
//   OPOS             OpenDrawer of the OPOS CashDrawer device (OposCashDrawer)
// A pulse's two writes are timed here, on the drawer thread, in one piece that dispatches nothing,
// so nothing can stretch it. The port module is the process's, but only the drawer thread
// touches it: its start is the thread's first work (StartPortAccess). With the port module not
// ready a pulse does nothing, a write the port driver refuses fails the opening (the pulse still
// keeps its time and its second write), a missing drawer library makes the Sharp kinds do nothing,
// a printer that is off or missing takes no kick, and an error inside a vendor's code (a fault
// included) ends that call. Every kind's opening comes back here as its DeviceResult, a vendor's
// fault as the exception it raised; Open, where the job ends, records it in the diagnostic log as
// one line,
// "<drawer> opened" or "<drawer> not opened: <why>". Nothing below it logs an opening's outcome,
// nothing is raised and nothing is shown to the operator.
//
// After an opening of a drawer whose way can tell its state (a network printer, a printer on a
// COM port, an OPOS drawer), the drawer is watched (DrawerWatch, on this thread's timers): the
// network printer is asked on a short connection each time, the COM port's line stays open and
// the OPOS device claimed and enabled until the watch ends, and are let go of then. A new opening
// ends the watch before it and starts its own; a kick on the same COM port uses the line as it
// is. The other kinds cannot tell: their state stays unknown.
class Drawers {
 public:
  static constexpr uint32_t kDrawerPort = 0x4B8;
  static constexpr uint32_t kPulseMs = 200;

  Drawers(PortAccess& portAccess, std::unique_ptr<DrawerLibrary> library,
          std::unique_ptr<PrinterSpooler> spooler, std::unique_ptr<NetworkSender> network,
          std::unique_ptr<SerialDevice> serial, OposCashDrawer::ControlFactory makeOposControl,
          MessagePump& pump, TimerHost& timers, DiagnosticLog& log);
  Drawers(const Drawers&) = delete;
  Drawers& operator=(const Drawers&) = delete;

  // Opens the drawer the choice names (any kind but none and unknown), logs what came of it and
  // returns that; none and unknown open nothing and fail. A drawer that opened is watched, with a
  // warning once it has been open leftOpenAlarmSeconds (0: never).
  DeviceResult Open(const DrawerChoice& choice, uint32_t leftOpenAlarmSeconds);
  // Ends the watch and lets go of what the drawers hold open (the COM line, the OPOS device).
  void LetGo();
  // The port module's start-up (opens its driver, starting the driver's service if need be); it
  // runs once, later calls do nothing. Fails, with PortAccess::kNotReady, when it left the module
  // without port access; nothing is logged.
  DeviceResult StartPortAccess();

 private:
  // The opening of each kind of the till's own drawers.
  DeviceResult Pulse(int32_t firstWidth, uint32_t firstValue, uint32_t secondValue);
  DeviceResult OpenSharpDrawer(int32_t drawer);
  // Lets go of what a watch asked through.
  void LetGoOfWatchedWays();

  PortAccess& portAccess_;
  std::unique_ptr<DrawerLibrary> library_;
  std::unique_ptr<PrinterSpooler> spooler_;
  std::unique_ptr<NetworkSender> network_;
  std::unique_ptr<SerialDevice> serial_;
  ReceiptPrinterDrawer receiptPrinter_;
  OposCashDrawer oposDrawer_;
  MessagePump& pump_;
  DiagnosticLog& log_;
  // Declared last, so that it stops before the devices it asks through go.
  DrawerWatch watch_;
};

}  // namespace kelvo
