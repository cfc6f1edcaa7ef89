#pragma once

#include <cstdint>

#include "drawer/PortAccess.h"
#include "platform/DiagnosticLog.h"
#include "platform/DrawerLibrary.h"
#include "platform/MessagePump.h"
#include "server/CashDrawer.h"
#include "server/SettingsFields.h"

namespace kelvo {

// Opens the cash drawer of the kind in the settings panel's drawer box, read afresh at every
// request (saved or not), compared whole and case-sensitively:
//   "OLIVETTI"        byte 1 to port 0x4B8, 200 ms, byte 0
//   "OLIVETTIVX"      word 12 to port 0x4B8, 200 ms, byte 1
//   "SHARPUPV5500D1"  OpenDrawer(1) of the Sharp drawer library
//   "SHARPUPV5500D2"  OpenDrawer(2)
//   anything else, "Används ej" and the empty text included: nothing.
// No failure is ever shown or reported: with the port module not ready an Olivetti pulse does
// nothing, a missing drawer library makes the Sharp kinds do nothing, and an error inside the
// library (a fault in its code included) ends that call silently. Each opening, and each reason a
// drawer did not open, is recorded in the diagnostic log; so is a drawer text that names no kind.
//
// The 200 ms wait of a pulse dispatches messages, so another request, a drawer request included,
// can run inside it; a nested pulse runs to its end before the outer one goes on. Every pulse ends
// by stopping and removing the port driver's service while the port module stays ready on its
// open handle.
class DrawerOpener : public CashDrawer {
 public:
  static constexpr uint32_t kDrawerPort = 0x4B8;
  static constexpr int32_t kPulseMs = 200;

  DrawerOpener(const SettingsFields& settings, MessagePump& pump, PortAccess& portAccess,
               DrawerLibrary& library, DiagnosticLog& log = NoDiagnosticLog())
      : settings_(settings), pump_(pump), portAccess_(portAccess), library_(library), log_(log) {}

  void OpenCashDrawer() override;

  // Any error inside a pulse ends it where it happened, silently.
  void PulseOlivettiDrawer();
  void PulseOlivettiVXDrawer();
  void OpenSharpDrawer(int32_t drawer);

 private:
  void Pulse(const char* kind, int32_t firstWidth, uint32_t firstValue, uint32_t secondValue);

  const SettingsFields& settings_;
  MessagePump& pump_;
  PortAccess& portAccess_;
  DrawerLibrary& library_;
  DiagnosticLog& log_;
};

}  // namespace kelvo
