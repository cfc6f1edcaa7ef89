#pragma once

#include "display/serial/KelvoVFD.h"
#include "drawer/DrawerOpener.h"
#include "drawer/Portio.h"
#include "platform/Application.h"
#include "platform/DiagnosticLog.h"
#include "platform/Dialogs.h"
#include "platform/MessagePump.h"
#include "platform/NotificationArea.h"
#include "platform/ProcessInfo.h"
#include "platform/TimerHost.h"
#include "platform/win32/OleLineDisplay.h"
#include "platform/win32/Win32DrawerLibrary.h"
#include "platform/win32/Win32ProfileStore.h"
#include "platform/win32/Win32SerialDevice.h"
#include "server/Configuration.h"
#include "server/DisplayConnection.h"
#include "server/DisplayRouter.h"
#include "server/MirrorRows.h"
#include "server/RequestIntake.h"
#include "server/ServerState.h"
#include "server/SettingsPanel.h"
#include "server/opos/SharpVFD.h"
#include "ui/TrayIcon.h"

namespace kelvo {

// The main window's components that are not windows, wired together in one place: the shared
// state and the settings fields, the serial display KVFD with its port, the OPOS control Opos and
// the Sharp frames, routing, connection and configuration, the drawer, the request handler and the
// notification-area icon TrayIcon1. The main window owns them for the life of the program and
// gives them what is its own: the mirror rows and the boxes, and the diagnostic log.
//
// Made on the GUI thread, inside the thread's COM apartment. Making them opens nothing: the
// configuration is loaded by the window's start-up. Their destruction clears and closes the
// serial display and removes the icon.
struct Components {
  Components(Application& application, Dialogs& dialogs, MessagePump& pump, TimerHost& timers,
             NotificationArea& notificationArea, ProcessInfo& process, Portio& portio,
             MirrorRows& mirror, DiagnosticLog& log);
  Components(const Components&) = delete;
  Components& operator=(const Components&) = delete;

  ServerState state;
  SettingsPanel settings;
  Win32SerialDevice serialDevice;
  TKelvoVFD KVFD;
  OleLineDisplay Opos{OleLineDisplay::Kind::kOposLineDisplay};
  SharpFrames sharpFrames;
  DisplayRouter router;
  DisplayConnection connection;
  Win32ProfileStore profileStore;
  Configuration configuration;
  Win32DrawerLibrary drawerLibrary;
  DrawerOpener drawer;
  RequestIntake intake;
  TTrayIcon TrayIcon1;
};

}  // namespace kelvo
