#include "app/Components.h"

#include <memory>
#include <string>

namespace kelvo {

Components::Components(Application& application, Dialogs& dialogs, MessagePump& pump,
                       TimerHost& timers, NotificationArea& notificationArea, ProcessInfo& process,
                       Portio& portio, MirrorRows& mirror, DiagnosticLog& log)
    : KVFD(serialDevice, pump, timers),
      sharpFrames(
          [] { return std::make_unique<OleLineDisplay>(OleLineDisplay::Kind::kLineDisplay); }),
      router(state, pump, Opos, KVFD, sharpFrames),
      connection(state, pump, Opos, KVFD, sharpFrames, log),
      configuration(profileStore, process, settings, state, connection, router, mirror, dialogs,
                    log),
      drawer(settings, pump, portio, drawerLibrary, log),
      intake(state, router, mirror, drawer),
      TrayIcon1(notificationArea, application, timers, pump, true) {
  KVFD.OnConnectFailEvent = [&log](TKelvoVFD&, const std::string& message) {
    log.Record("Serial display: " + message);
  };
  KVFD.OnLineLost = [&log](TKelvoVFD& display) {
    log.Record("Serial display on COM" + std::to_string(display.PortComport()) +
               ": line lost, opening it again");
  };
  KVFD.OnLineRestored = [&log](TKelvoVFD& display) {
    log.Record("Serial display on COM" + std::to_string(display.PortComport()) + ": line restored");
  };
}

}  // namespace kelvo
