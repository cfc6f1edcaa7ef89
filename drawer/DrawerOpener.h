#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "drawer/DrawerKind.h"
#include "drawer/OposCashDrawer.h"
#include "drawer/PortAccess.h"
#include "drawer/ReceiptPrinterDrawer.h"
#include "platform/BackgroundWork.h"
#include "platform/DiagnosticLog.h"
#include "platform/DrawerLibrary.h"
#include "platform/Timer.h"
#include "platform/TimerHost.h"
#include "server/CashDrawer.h"
#include "server/SettingsFields.h"

namespace kelvo {

// Opens the cash drawer of the kind in the settings panel's drawer field, read afresh at every
// request (saved or not; see DrawerKind):
//   Olivetti         byte 1 to port 0x4B8, 200 ms, byte 0
//   Olivetti VX      word 12 to port 0x4B8, 200 ms, byte 1
//   Sharp 1 and 2    OpenDrawer(1) or OpenDrawer(2) of the Sharp drawer library
//   receipt printer  the drawer kick to the printer (ReceiptPrinterDrawer)
//   OPOS             OpenDrawer of the OPOS CashDrawer device (OposCashDrawer)
//   none, unknown    nothing
// No failure is ever shown or reported: with the port module not ready an Olivetti pulse does
// nothing, a missing drawer library makes the Sharp kinds do nothing, a printer that is off or
// missing takes no kick, and an error inside a vendor's code (a fault included) ends that call
// silently. Each opening, and each reason a drawer did not open, is recorded in the diagnostic
// log; so is a drawer text that names no kind.
//
// Nothing here blocks the program's thread. The pulse's 200 ms run on a timer, between other
// messages. The drawer library, the printers and the OPOS control are called on the background
// work's thread, the only thread that ever calls them, since nothing is known of a vendor's code's
// safety from others and any of them may take as long as it likes; the outcome is logged once the
// call has come back. Every pulse ends with PortAccess::UnloadPortDriver, which stops and removes
// the port driver's service only if the port module installed it itself; the module stays ready
// on its open handle.
class DrawerOpener : public CashDrawer {
 public:
  static constexpr uint32_t kDrawerPort = 0x4B8;
  static constexpr uint32_t kPulseMs = 200;

  DrawerOpener(const SettingsFields& settings, TimerHost& timers, PortAccess& portAccess,
               BackgroundWork& work, DrawerLibrary& library, ReceiptPrinterDrawer& receiptPrinter,
               OposCashDrawer& oposDrawer, DiagnosticLog& log = NoDiagnosticLog());

  void OpenCashDrawer(std::function<void()> done) override;
  void LetGo(std::function<void()> done) override;

 private:
  void Pulse(const char* kind, int32_t firstWidth, uint32_t firstValue, uint32_t secondValue,
             std::function<void()> done);
  void OpenSharpDrawer(int32_t drawer, std::function<void()> done);
  // The outcome of an opening that reports a failure's text, logged under the drawer's name.
  std::function<void(const std::string&)> Logged(std::string name, std::function<void()> done);
  // Ends the pulse in progress: the second write, then done; failure says why the drawer did not
  // open (empty: it did).
  void EndPulse(const std::string& failure);

  const SettingsFields& settings_;
  PortAccess& portAccess_;
  BackgroundWork& work_;
  DrawerLibrary& library_;
  ReceiptPrinterDrawer& receiptPrinter_;
  OposCashDrawer& oposDrawer_;
  DiagnosticLog& log_;
  Timer pulseTimer_;
  // The end of the pulse in progress.
  std::function<void(const std::string& failure)> pulseEnd_;
};

}  // namespace kelvo
