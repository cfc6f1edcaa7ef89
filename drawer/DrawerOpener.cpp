#include "drawer/DrawerOpener.h"

#include <exception>
#include <string>
#include <utility>

namespace kelvo {

DrawerOpener::DrawerOpener(const SettingsFields& settings, TimerHost& timers,
                           PortAccess& portAccess, BackgroundWork& work, DrawerLibrary& library,
                           ReceiptPrinterDrawer& receiptPrinter, OposCashDrawer& oposDrawer,
                           DiagnosticLog& log)
    : settings_(settings),
      portAccess_(portAccess),
      work_(work),
      library_(library),
      receiptPrinter_(receiptPrinter),
      oposDrawer_(oposDrawer),
      log_(log),
      pulseTimer_(timers, kPulseMs, [this](Timer& timer) {
        timer.Stop();
        EndPulse("");
      }) {}

void DrawerOpener::EndPulse(const std::string& failure) {
  if (std::function<void(const std::string&)> end = std::exchange(pulseEnd_, nullptr)) {
    end(failure);
  }
}

void DrawerOpener::OpenCashDrawer(std::function<void()> done) {
  const std::string& text = settings_.drawerKind;
  const DrawerChoice choice = ParseDrawerChoice(text);
  switch (choice.kind) {
    case DrawerKind::kOlivetti:
      return Pulse("OLIVETTI", PortAccess::kByte, 1, 0, std::move(done));
    case DrawerKind::kOlivettiVx:
      // The word writes 12 to port 0x4B8 and 0 to port 0x4B9.
      return Pulse("OLIVETTIVX", PortAccess::kWord, 12, 1, std::move(done));
    case DrawerKind::kSharp1:
      return OpenSharpDrawer(1, std::move(done));
    case DrawerKind::kSharp2:
      return OpenSharpDrawer(2, std::move(done));
    case DrawerKind::kWindowsPrinter:
      return receiptPrinter_.Open(
          choice, Logged("Drawer on printer \"" + choice.target + "\"", std::move(done)));
    case DrawerKind::kNetworkPrinter:
      return receiptPrinter_.Open(choice, Logged("Drawer on network printer " + choice.target +
                                                     ":" + std::to_string(choice.networkPort),
                                                 std::move(done)));
    case DrawerKind::kSerialPort:
      return receiptPrinter_.Open(choice, Logged("Drawer on " + choice.target, std::move(done)));
    case DrawerKind::kOposCashDrawer:
      return oposDrawer_.Open(choice.target,
                              Logged("OPOS drawer \"" + choice.target + "\"", std::move(done)));
    case DrawerKind::kUnknown:
      log_.Record("Drawer not opened: \"" + text + "\" is no drawer kind");
      break;
    case DrawerKind::kNone:
      break;
  }
  done();
}

void DrawerOpener::LetGo(std::function<void()> done) { oposDrawer_.LetGo(std::move(done)); }

std::function<void(const std::string&)> DrawerOpener::Logged(std::string name,
                                                             std::function<void()> done) {
  return [this, name = std::move(name), done = std::move(done)](const std::string& failure) {
    log_.Record(name + (failure.empty() ? " opened" : " not opened: " + failure));
    done();
  };
}

void DrawerOpener::OpenSharpDrawer(int32_t drawer, std::function<void()> done) {
  // A drawer that does not open is never reported; the cash register carries on either way.
  RunForFailure(
      work_,
      [&library = library_, drawer] {
        return library.OpenDrawer(drawer) ? std::string()
                                          : "the drawer library or its OpenDrawer is missing";
      },
      Logged("Sharp drawer " + std::to_string(drawer), std::move(done)));
}

void DrawerOpener::Pulse(const char* kind, int32_t firstWidth, uint32_t firstValue,
                         uint32_t secondValue, std::function<void()> done) {
  const std::string name = std::string(kind) + " drawer";
  if (!portAccess_.PortAccessReady()) {
    return Logged(name, std::move(done))("no port access (the port driver is missing or refused)");
  }
  portAccess_.WritePort(kDrawerPort, firstWidth, firstValue);
  pulseEnd_ = [this, secondValue,
               logged = Logged(name, std::move(done))](const std::string& failure) {
    portAccess_.WritePort(kDrawerPort, PortAccess::kByte, secondValue);
    portAccess_.UnloadPortDriver();
    logged(failure);
  };
  try {
    pulseTimer_.Start(kPulseMs);
  } catch (const std::exception& error) {
    // Without a timer the pulse ends at once: the solenoid must never stay on.
    EndPulse(error.what());
  }
}

}  // namespace kelvo
