#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "KelvoVersion.h"
#include "app/MainWindow.h"
#include "app/Resources.h"
#include "app/SettingsPanelWindow.h"
#include "display/serial/SerialDisplay.h"
#include "drawer/DrawerOpener.h"
#include "drawer/OposCashDrawer.h"
#include "drawer/PortAccess.h"
#include "drawer/ReceiptPrinterDrawer.h"
#include "platform/FileDiagnosticLog.h"
#include "platform/LoggedDialogs.h"
#include "platform/win32/ComApartment.h"
#include "platform/win32/Handles.h"
#include "platform/win32/OleCashDrawer.h"
#include "platform/win32/OleLineDisplay.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32BackgroundWork.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32DrawerLibrary.h"
#include "platform/win32/Win32MenuDisplay.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32NetworkSender.h"
#include "platform/win32/Win32NotificationArea.h"
#include "platform/win32/Win32PlatformInfo.h"
#include "platform/win32/Win32PortDevice.h"
#include "platform/win32/Win32PortOutput.h"
#include "platform/win32/Win32PrinterSpooler.h"
#include "platform/win32/Win32ProcessInfo.h"
#include "platform/win32/Win32ProfileStore.h"
#include "platform/win32/Win32SerialDevice.h"
#include "platform/win32/Win32ServiceControl.h"
#include "platform/win32/Win32TimerHost.h"
#include "server/Configuration.h"
#include "display/DisplayConnection.h"
#include "display/DisplayRouter.h"
#include "server/ProgramEnd.h"
#include "server/RequestIntake.h"
#include "server/ServerState.h"
#include "server/SettingsFields.h"
#include "display/opos/SharpDisplayFrames.h"
#include "ui/LedMirrorRows.h"
#include "ui/OperatorCommands.h"
#include "ui/TrayIcon.h"

namespace kelvo {
namespace {

// What serves the cash register: the shared state and the settings' fields, the displays (the
// serial display with its port, the OPOS control and the Sharp frames), routing, connection and
// configuration, the drawer and the request intake. Making it opens nothing: the configuration is
// loaded by the start-up. Its destruction clears and closes the serial display.
struct ServerPart {
  ServerPart(MessagePump& pump, TimerHost& timers, Dialogs& dialogs, ProcessInfo& process,
             PortAccess& portAccess, MirrorRows& mirror, DiagnosticLog& log)
      : serialDisplay(serialDevice, pump, timers),
        sharpFrames(
            [] { return std::make_unique<OleLineDisplay>(OleLineDisplay::Kind::kSharpTerminal); }),
        router(state, pump, oposDisplay, serialDisplay, sharpFrames, log),
        connection(state, pump, oposDisplay, serialDisplay, sharpFrames, log),
        configuration(profileStore, process, settings, state, connection, router, mirror, dialogs,
                      log),
        drawerLibrary(process.ProgramFolder()),
        drawerWork(ErrorReportOf(dialogs), Win32BackgroundWork::Apartment::kSingleThreaded),
        receiptPrinter(drawerWork, printerSpooler, networkSender, drawerSerialDevice),
        oposDrawer(drawerWork, [] { return std::make_unique<OleCashDrawer>(); }),
        drawer(settings, timers, portAccess, drawerWork, drawerLibrary, receiptPrinter, oposDrawer,
               log),
        intake(state, router, mirror, drawer, pump, ErrorReportOf(dialogs)) {
    configuration.OnSettingsRead = [this] { intake.SettingsRead(); };
    serialDisplay.OnFailure = [&log](SerialDisplay&, const std::string& message) {
      log.Record("Serial display: " + message);
    };
    serialDisplay.OnLineLost = [&log](SerialDisplay& display) {
      log.Record("Serial display on COM" + std::to_string(display.OpenPortNumber()) +
                 ": line lost, opening it again");
    };
    serialDisplay.OnLineRestored = [&log](SerialDisplay& display) {
      log.Record("Serial display on COM" + std::to_string(display.OpenPortNumber()) +
                 ": line restored");
    };
  }
  ServerPart(const ServerPart&) = delete;
  ServerPart& operator=(const ServerPart&) = delete;

  ServerState state;
  SettingsFields settings;
  Win32SerialDevice serialDevice;
  SerialDisplay serialDisplay;
  OleLineDisplay oposDisplay{OleLineDisplay::Kind::kOposDevice};
  SharpFrames sharpFrames;
  DisplayRouter router;
  DisplayConnection connection;
  Win32ProfileStore profileStore;
  Configuration configuration;
  // The drawers' devices, called on the drawer work's thread only.
  Win32DrawerLibrary drawerLibrary;
  Win32PrinterSpooler printerSpooler;
  Win32NetworkSender networkSender;
  Win32SerialDevice drawerSerialDevice;
  // The drawers' calls, on a thread of their own; gone before the devices are.
  Win32BackgroundWork drawerWork;
  ReceiptPrinterDrawer receiptPrinter;
  OposCashDrawer oposDrawer;
  DrawerOpener drawer;
  RequestIntake intake;
};

// What the operator sees and uses: the icon in the notification area and its menu, the commands,
// the settings panel and, made last so that it never exists half-wired, the main window; and the
// program's end. The icon is in the notification area from the commands' making on. Its
// destruction takes the window first, then the icon.
struct ShellPart {
  ShellPart(Win32Application& application, Dialogs& dialogs, Win32MessagePump& pump,
            TimerHost& timers, NotificationArea& notificationArea, ServerPart& server,
            LedMirrorRows& mirror, HICON icon, PortAccess& portAccess, DiagnosticLog& log)
      : trayIcon(notificationArea, application, timers, pump, true),
        programEnd(server.intake, server.connection, log,
                   [this, &portAccess] {
                     trayIcon.RemoveTrayIcon();
                     portAccess.ShutDown();
                   }),
        menus([&application] { return application.MenuOwner(); }),
        printerListWork(ErrorReportOf(dialogs)),
        settingsPanel(server.settings, pump, printerListWork, printerList, ErrorReportOf(dialogs)),
        commands(application, trayIcon, dialogs, server.configuration, server.intake, settingsPanel,
                 menus, reinterpret_cast<NotificationArea::IconHandle>(icon)),
        mainWindow(application, dialogs, server.intake, commands, trayIcon, mirror, settingsPanel,
                   programEnd) {}
  ShellPart(const ShellPart&) = delete;
  ShellPart& operator=(const ShellPart&) = delete;

  TrayIcon trayIcon;
  ProgramEnd programEnd;
  Win32MenuDisplay menus;
  // The printers the settings panel lists, asked of the spooler away from the window's thread.
  Win32PrinterSpooler printerList;
  Win32BackgroundWork printerListWork;
  SettingsPanelWindow settingsPanel;
  OperatorCommands commands;
  MainWindow mainWindow;
};

std::string StartEvent(ProcessInfo& process) {
  std::string event = "Started kelvovfd " KELVO_VERSION_TEXT ": " + process.ModuleFileName();
  for (const std::string& argument : process.Arguments()) event += " " + argument;
  return event;
}

}  // namespace
}  // namespace kelvo

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace kelvo;
  Win32ProcessInfo process;
  FileDiagnosticLog log(DiagnosticLogFileName(process));
  log.Record(StartEvent(process));
  Win32Dialogs windowsDialogs;
  LoggedDialogs dialogs(windowsDialogs, log);
  Win32MessagePump pump;
  // The port module's state is the process's: it starts before any window exists, whatever
  // drawer is configured, and shuts down after the windows are gone.
  Win32PlatformInfo platform;
  Win32ServiceControl services;
  Win32PortDevice portDevice;
  Win32PortOutput portOutput;
  PortAccess portAccess(platform, process, services, portDevice, portOutput);
  portAccess.StartUp();
  try {
    // OPOS controls live in the thread's apartment: joined before they are made, left after they
    // are gone.
    ComApartment apartment;
    UniqueIcon icon(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(KELVO_ICON_PROGRAM), IMAGE_ICON, 32, 32, 0)));
    Win32TimerHost timers(ErrorReportOf(dialogs));
    Win32NotificationArea notificationArea(ErrorReportOf(dialogs));
    Win32Application application(MainWindow::kCaption, icon.get(), ErrorReportOf(dialogs));
    LedMirrorRows mirror;
    ServerPart server(pump, timers, dialogs, process, portAccess, mirror, log);
    ShellPart shell(application, dialogs, pump, timers, notificationArea, server, mirror,
                    icon.get(), portAccess, log);
    application.SetMainWindow(shell.mainWindow.Handle());
    windowsDialogs.SetOwner(shell.mainWindow.Handle());

    shell.commands.StartUp();
    if (application.ShowMainWindowAtStart()) application.SetMainWindowVisible(true);
    pump.Run();
    shell.programEnd.Run();
    windowsDialogs.SetOwner(nullptr);
  } catch (const std::exception& error) {
    dialogs.ShowErrorReport(error.what());
    portAccess.ShutDown();
    log.Record("Ended after an error");
    return 1;
  }
  return pump.ExitCode();
}
