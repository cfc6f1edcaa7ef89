#include "app/Components.h"

#include <memory>

namespace kelvo {

Components::Components(Application& application, Dialogs& dialogs, MessagePump& pump,
                       TimerHost& timers, NotificationArea& notificationArea, ProcessInfo& process,
                       Portio& portio, MirrorRows& mirror)
    : KVFD(serialDevice, pump, timers),
      sharpFrames(
          [] { return std::make_unique<OleLineDisplay>(OleLineDisplay::Kind::kLineDisplay); }),
      router(state, pump, Opos, KVFD, sharpFrames),
      connection(state, pump, Opos, KVFD, sharpFrames),
      configuration(profileStore, process, settings, state, connection, router, mirror, dialogs),
      drawer(settings, pump, portio, drawerLibrary),
      intake(state, router, mirror, drawer),
      TrayIcon1(notificationArea, application, timers, pump, true) {}

}  // namespace kelvo
