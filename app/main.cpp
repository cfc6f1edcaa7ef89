#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "KelvoVersion.h"
#include "app/MainWindow.h"
#include "app/Resources.h"
#include "app/SettingsPanelWindow.h"
#include "display/DisplayThread.h"
#include "display/Displays.h"
#include "drawer/DrawerOpener.h"
#include "drawer/Drawers.h"
#include "drawer/PortAccess.h"
#include "platform/DeadlineNetworkSender.h"
#include "platform/FileDiagnosticLog.h"
#include "platform/LoggedDialogs.h"
#include "platform/win32/Handles.h"
#include "platform/win32/OleCashDrawer.h"
#include "platform/win32/OleLineDisplay.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32BackgroundWork.h"
#include "platform/win32/Win32ComPortList.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32DrawerLibrary.h"
#include "platform/win32/Win32FolderSecurity.h"
#include "platform/win32/Win32MenuDisplay.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32NameLookup.h"
#include "platform/win32/Win32NetworkConnector.h"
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
#include "server/DisplayQueue.h"
#include "server/ProgramEnd.h"
#include "server/RequestIntake.h"
#include "server/ServerState.h"
#include "server/SettingsFields.h"
#include "ui/LedMirrorRows.h"
#include "ui/OperatorCommands.h"
#include "ui/TrayIcon.h"
#include "web/WebPage.h"

namespace kelvo {
namespace {

// The display thread's devices, made on that thread: the serial display's port, the OPOS device's
// control and the Sharp terminal's controls are the Win32 ones.
std::unique_ptr<BackgroundWork::Devices> MakeDisplays(MessagePump& pump, TimerHost& timers,
                                                      DiagnosticLog& log) {
  return std::make_unique<Displays>(
      std::make_unique<Win32SerialDevice>(),
      std::make_unique<OleLineDisplay>(OleLineDisplay::Kind::kOposDevice),
      [] { return std::make_unique<OleLineDisplay>(OleLineDisplay::Kind::kSharpTerminal); }, pump,
      timers, log);
}

// The drawer thread's devices, made on that thread.
std::unique_ptr<BackgroundWork::Devices> MakeDrawers(MessagePump& pump, PortAccess& portAccess,
                                                     const std::string& programFolder,
                                                     DiagnosticLog& log) {
  return std::make_unique<Drawers>(
      portAccess, std::make_unique<Win32DrawerLibrary>(programFolder),
      std::make_unique<Win32PrinterSpooler>(),
      std::make_unique<DeadlineNetworkSender>(std::make_unique<Win32NameLookup>(),
                                              std::make_unique<Win32NetworkConnector>(), pump),
      std::make_unique<Win32SerialDevice>(), [] { return std::make_unique<OleCashDrawer>(); }, pump,
      log);
}

// The rows the customer sees, as the display queue hands them on: on the main window's mirror and
// on the web page.
class CustomerRows : public MirrorRows {
 public:
  CustomerRows(MirrorRows& mirror, CustomerPage& page) : mirror_(mirror), page_(page) {}

  void ShowRows(const TwoRows& rows) override {
    mirror_.ShowRows(rows);
    page_.Publish(rows);
  }

 private:
  MirrorRows& mirror_;
  CustomerPage& page_;
};

// The web page of the rows and its thread, which makes no devices: the page's server is made by
// its one job. Made before what hands it rows, so that it goes after them.
struct WebPart {
  explicit WebPart(DiagnosticLog& log)
      : work([](MessagePump&, TimerHost&) { return std::make_unique<BackgroundWork::Devices>(); },
             [&log](const std::string& text) { log.Record("Web page thread: " + text); }),
        page(work, log) {}
  WebPart(const WebPart&) = delete;
  WebPart& operator=(const WebPart&) = delete;

  Win32BackgroundWork work;
  WebPage page;
};

// What serves the cash register: the settings in force and the settings' fields, the
// configuration, the display thread with the display queue, the drawer thread with the drawer,
// and the request intake. Making it opens no device: the start-up loads the configuration. The
// display thread starts at once; the drawer thread with the first drawer request. Each thread is
// made before what hands it work, so that it goes after them.
struct ServerPart {
  ServerPart(Dialogs& dialogs, ProcessInfo& process, PortAccess& portAccess, MirrorRows& mirror,
             TimerHost& windowTimers, DiagnosticLog& log)
      : configuration(profileStore, process, settings, state, log),
        displayWork([&log](MessagePump& pump,
                           TimerHost& timers) { return MakeDisplays(pump, timers, log); },
                    [this](const std::string& text) { displayQueue.ReportError(text); },
                    Win32BackgroundWork::Apartment::kSingleThreaded,
                    // Joining COM and making the devices overlap with making the windows: the
                    // start-up's connection finds them ready.
                    Win32BackgroundWork::Start::kAtOnce),
        display(displayWork),
        displayQueue(display, configuration, mirror, state, dialogs, windowTimers),
        drawerWork(
            [&portAccess, folder = process.ProgramFolder(), &log](MessagePump& pump, TimerHost&) {
              return MakeDrawers(pump, portAccess, folder, log);
            },
            [&log](const std::string& text) { log.Record("Drawer thread: " + text); },
            Win32BackgroundWork::Apartment::kSingleThreaded),
        drawer(settings, drawerWork, log),
        intake(state, displayQueue, drawer) {
    configuration.OnSettingsRead = [this] { drawer.SettingsRead(); };
  }
  ServerPart(const ServerPart&) = delete;
  ServerPart& operator=(const ServerPart&) = delete;

  ServerState state;
  SettingsFields settings;
  Win32ProfileStore profileStore;
  Configuration configuration;
  Win32BackgroundWork displayWork;
  DisplayThread display;
  DisplayQueue displayQueue;
  Win32BackgroundWork drawerWork;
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
            LedMirrorRows& mirror, CustomerPage& page, HICON icon, PortAccess& portAccess,
            FileDiagnosticLog& log)
      : trayIcon(notificationArea, application, timers, pump, true),
        programEnd(
            server.displayQueue, server.drawer, page, pump, log,
            [this, &portAccess] {
              trayIcon.RemoveTrayIcon();
              portAccess.ShutDown();
            },
            [&log] { log.Finish(kLogFinishMs); }),
        menus([&application] { return application.MenuOwner(); }),
        panelListWork(
            [](MessagePump&, TimerHost&) {
              return std::make_unique<PanelListDevices>(std::make_unique<Win32PrinterSpooler>(),
                                                        std::make_unique<Win32ComPortList>());
            },
            ErrorReportOf(dialogs)),
        settingsPanel(server.settings, pump, panelListWork, ErrorReportOf(dialogs)),
        commands(application, trayIcon, dialogs, server.configuration, server.displayQueue,
                 settingsPanel, menus, reinterpret_cast<NotificationArea::IconHandle>(icon)),
        mainWindow(application, dialogs, server.intake, commands, trayIcon, mirror, settingsPanel,
                   programEnd) {}
  ShellPart(const ShellPart&) = delete;
  ShellPart& operator=(const ShellPart&) = delete;

  // How long the end waits for the log's last lines to reach its file.
  static constexpr uint32_t kLogFinishMs = 1000;

  TrayIcon trayIcon;
  ProgramEnd programEnd;
  Win32MenuDisplay menus;
  // The printers and COM ports the settings panel lists, asked away from the window's thread.
  Win32BackgroundWork panelListWork;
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
  Win32FolderSecurity folderSecurity;
  PortAccess portAccess(platform, process, services, portDevice, portOutput, folderSecurity, log);
  portAccess.StartUp();
  try {
    UniqueIcon icon(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(KELVO_ICON_PROGRAM), IMAGE_ICON, 32, 32, 0)));
    Win32TimerHost timers(ErrorReportOf(dialogs));
    Win32NotificationArea notificationArea(ErrorReportOf(dialogs));
    Win32Application application(MainWindow::kCaption, icon.get(), ErrorReportOf(dialogs));
    LedMirrorRows mirror;
    WebPart web(log);
    CustomerRows customerRows(mirror, web.page);
    ServerPart server(dialogs, process, portAccess, customerRows, timers, log);
    ShellPart shell(application, dialogs, pump, timers, notificationArea, server, mirror, web.page,
                    icon.get(), portAccess, log);
    web.page.Start(server.configuration.ReadWebPageSettings());
    application.SetMainWindow(shell.mainWindow.Handle());
    windowsDialogs.SetOwner(shell.mainWindow.Handle());

    shell.commands.StartUp();
    if (application.ShowMainWindowAtStart()) application.SetMainWindowVisible(true);
    pump.Run();
    shell.programEnd.Run();
    // A thread stuck in a vendor's call still uses what the program made: nothing of it may be
    // destroyed, so the process ends here, the log's last lines written.
    if (!shell.programEnd.ThreadsEnded()) Win32BackgroundWork::EndProcessNow(pump.ExitCode());
    windowsDialogs.SetOwner(nullptr);
  } catch (const std::exception& error) {
    dialogs.ShowErrorReport(error.what());
    portAccess.ShutDown();
    log.RecordLast("Ended after an error");
    log.Finish(ShellPart::kLogFinishMs);
    return 1;
  }
  return pump.ExitCode();
}
