#include "drawer/Drawers.h"
#include "log/LogEvents.h"

#include <exception>
#include <utility>

namespace kelvo {

namespace {

// The drawer as the diagnostic log names it.
std::string DrawerName(const DrawerChoice& choice) {
  switch (choice.kind) {
    case DrawerKind::kOlivetti:
      return "OLIVETTI drawer";
    case DrawerKind::kOlivettiVx:
      return "OLIVETTIVX drawer";
    case DrawerKind::kSharp1:
      return "Sharp drawer 1";
    case DrawerKind::kSharp2:
      return "Sharp drawer 2";
    case DrawerKind::kWindowsPrinter:
      return "Drawer on printer \"" + choice.target + "\"";
    case DrawerKind::kNetworkPrinter:
      return "Drawer on network printer " + HostAndPort(choice.target, choice.networkPort);
    case DrawerKind::kSerialPort:
      return "Drawer on " + choice.target;
    case DrawerKind::kOposCashDrawer:
      return "OPOS drawer \"" + choice.target + "\"";
    default:
      return "Drawer";
  }
}

}  // namespace

Drawers::Drawers(PortAccess& portAccess, std::unique_ptr<DrawerLibrary> library,
                 std::unique_ptr<PrinterSpooler> spooler, std::unique_ptr<NetworkSender> network,
                 std::unique_ptr<SerialDevice> serial,
                 OposCashDrawer::ControlFactory makeOposControl, MessagePump& pump,
                 TimerHost& timers, DiagnosticLog& log)
    : portAccess_(portAccess),
      library_(std::move(library)),
      spooler_(std::move(spooler)),
      network_(std::move(network)),
      serial_(std::move(serial)),
      receiptPrinter_(*spooler_, *network_, *serial_),
      oposDrawer_(std::move(makeOposControl)),
      pump_(pump),
      log_(log),
      watch_(timers, pump, log) {}

DeviceResult Drawers::Open(const DrawerChoice& choice, uint32_t leftOpenAlarmSeconds) {
  const uint32_t openedAt = pump_.TickCount();
  // The watch before ends here; what it asked through is let go of unless this opening uses it:
  // the same COM port's line (ReceiptPrinterDrawer closes one for another port itself), the OPOS
  // device.
  watch_.Stop();
  if (choice.kind != DrawerKind::kSerialPort) receiptPrinter_.CloseLine();
  if (choice.kind != DrawerKind::kOposCashDrawer) oposDrawer_.EndWatch();
  DeviceResult opened;
  try {
    switch (choice.kind) {
      case DrawerKind::kOlivetti:
        opened = Pulse(PortAccess::kByte, 1, 0);
        break;
      case DrawerKind::kOlivettiVx:
        // The word writes 12 to port 0x4B8 and 0 to port 0x4B9.
        opened = Pulse(PortAccess::kWord, 12, 1);
        break;
      case DrawerKind::kSharp1:
        opened = OpenSharpDrawer(1);
        break;
      case DrawerKind::kSharp2:
        opened = OpenSharpDrawer(2);
        break;
      case DrawerKind::kWindowsPrinter:
      case DrawerKind::kNetworkPrinter:
        opened = receiptPrinter_.Open(choice);
        break;
      case DrawerKind::kSerialPort:
        opened = receiptPrinter_.Open(choice, true);
        break;
      case DrawerKind::kOposCashDrawer:
        opened = oposDrawer_.Open(choice.target, true);
        break;
      default:
        return DeviceResult::Failed("no drawer to open");
    }
  } catch (const std::exception& error) {
    // A fault in a vendor's code (the drawer library's), or a programming error.
    const std::string why = error.what();
    opened = DeviceResult::Failed(why.empty() ? "an error without a description" : why);
  }
  log_.RecordChange(opened.Succeeded() ? DrawerOpened(DrawerName(choice))
                                       : DrawerNotOpened(DrawerName(choice), opened.Why()));
  DrawerWatch::Ask ask;
  if (opened.Succeeded()) {
    switch (choice.kind) {
      case DrawerKind::kNetworkPrinter:
      case DrawerKind::kSerialPort:
        ask = [this, choice] { return receiptPrinter_.AskState(choice); };
        break;
      case DrawerKind::kOposCashDrawer:
        ask = [this] { return oposDrawer_.AskState(); };
        break;
      default:
        break;
    }
  }
  if (ask) {
    watch_.Start(DrawerName(choice), openedAt, leftOpenAlarmSeconds, std::move(ask),
                 [this] { LetGoOfWatchedWays(); });
  } else {
    LetGoOfWatchedWays();
  }
  return opened;
}

void Drawers::LetGo() {
  watch_.Stop();
  LetGoOfWatchedWays();
  oposDrawer_.LetGo();
}

void Drawers::LetGoOfWatchedWays() {
  receiptPrinter_.CloseLine();
  oposDrawer_.EndWatch();
}

DeviceResult Drawers::StartPortAccess() {
  portAccess_.StartUp();
  if (!portAccess_.PortAccessReady()) return DeviceResult::Failed(PortAccess::kNotReady);
  return {};
}

DeviceResult Drawers::Pulse(int32_t firstWidth, uint32_t firstValue, uint32_t secondValue) {
  if (!portAccess_.PortAccessReady()) return DeviceResult::Failed(PortAccess::kNotReady);
  // Whatever the first write came to, the pulse keeps its time and its second write, so that the
  // magnet is never left driven.
  const DeviceResult started = portAccess_.WritePort(kDrawerPort, firstWidth, firstValue);
  pump_.Pause(kPulseMs);
  const DeviceResult ended = portAccess_.WritePort(kDrawerPort, PortAccess::kByte, secondValue);
  if (!started.Succeeded()) return started;
  if (!ended.Succeeded()) return DeviceResult::Failed("ending the pulse: " + ended.Why());
  return {};
}

DeviceResult Drawers::OpenSharpDrawer(int32_t drawer) {
  if (!library_->OpenDrawer(drawer)) {
    return DeviceResult::Failed("the drawer library or its OpenDrawer is missing");
  }
  return {};
}

}  // namespace kelvo
