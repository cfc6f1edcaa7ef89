#include <windows.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KelvoVersion.h"
#include "app/MainWindow.h"
#include "app/ProgramEnd.h"
#include "app/Resources.h"
#include "app/SettingsPanelWindow.h"
#include "display/DisplayJobs.h"
#include "display/Displays.h"
#include "drawer/DrawerJobs.h"
#include "drawer/Drawers.h"
#include "drawer/PortAccess.h"
#include "log/FileDiagnosticLog.h"
#include "log/LogEvents.h"
#include "log/LoggedDialogs.h"
#include "platform/DeadlineNetworkSender.h"
#include "platform/KelvoError.h"
#include "platform/win32/Handles.h"
#include "platform/win32/OleCashDrawer.h"
#include "platform/win32/OleLineDisplay.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32ComPortList.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32DrawerLibrary.h"
#include "platform/win32/Win32MenuDisplay.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32NameLookup.h"
#include "platform/win32/Win32NetworkConnector.h"
#include "platform/win32/Win32NotificationArea.h"
#include "platform/win32/Win32PlatformInfo.h"
#include "platform/win32/Win32PortArrivals.h"
#include "platform/win32/Win32PortDevice.h"
#include "platform/win32/Win32PortOutput.h"
#include "platform/win32/Win32PrinterSpooler.h"
#include "platform/win32/Win32ProcessInfo.h"
#include "platform/win32/Win32ProfileStore.h"
#include "platform/win32/Win32SerialDevice.h"
#include "platform/win32/Win32ServiceControl.h"
#include "platform/win32/Win32SystemEventLog.h"
#include "platform/win32/Win32TimerHost.h"
#include "platform/win32/Win32UsbSerialPortList.h"
#include "platform/win32/Win32WholeFileWriter.h"
#include "platform/win32/Win32Worker.h"
#include "server/Configuration.h"
#include "server/DisplayQueue.h"
#include "server/DrawerQueue.h"
#include "server/RequestInbox.h"
#include "server/RequestIntake.h"
#include "server/ServerState.h"
#include "server/SettingsFields.h"
#include "server/StatusBoard.h"
#include "server/StatusFile.h"
#include "ui/LedMirrorRows.h"
#include "ui/OperatorCommands.h"
#include "ui/TrayIcon.h"
#include "web/ApiServer.h"
#include "web/LocalApi.h"
#include "web/PageMailbox.h"
#include "web/WebPage.h"
#include "web/WebServer.h"

namespace kelvo {
namespace {

// The program's threads, and what each owns. A device belongs to the thread that made it: it is
// made, called and destroyed there, and nothing else holds a reference to it. Work and results
// cross between threads as values (the rows with their centring, a drawer's choice, a failure's
// text), never as references to another thread's objects.
//
//   window thread   the windows, menus, boxes and the icon; the request intake with its display
//                   and drawer queues; the mirror rows; the settings. It never calls a device and
//                   never waits for one: it answers the cash register at once and hands the work
//                   on.
//   display thread  the serial display with its port, the OPOS device's line display control,
//                   the Sharp terminal's display frames and which of them is in charge, the
//                   system's list of USB COM ports and its word of ports coming (Displays), in a
//                   single-threaded COM apartment with its own message loop and timers.
//   drawer thread   the drawer library, the port module's pulse, the spooler, the network and the
//                   COM port of a receipt printer, and the OPOS cash drawer control (Drawers), in
//                   an apartment of its own too, with the timer of the watch after an opening.
//   panel lists     the spooler the settings panel asks for the installed printers, and the
//                   system's lists of COM ports and USB COM ports (PanelListDevices).
//   name lookup     a network printer's name being looked up for the drawer thread, which waits
//                   for it only so long (NameResolver, Win32NameLookup); it owns only its own
//                   copies and is never joined: it ends when the system's lookup returns.
//   log writer      the diagnostic log's file (FileDiagnosticLog) and Windows' Event Log.
//   web page        the web page's server with its listening socket and its clients (WebServer),
//                   when [WEBB] has a port: made there and served by the one job of the thread,
//                   which runs an Asio context until the program's end; the window's thread hands
//                   it the newest rows through a mailbox (PageMailbox) and never waits for it. On
//                   Windows the Asio context keeps a thread of its own that only wakes it for its
//                   timers.
//   status file     the status file of [STATUS] Fil= (StatusFile), when it names one: made on its
//                   thread, whose timer copies the board's figures once a second and writes the
//                   file when they changed. A thread of its own rather than the web page's (which
//                   tills without the web page lack) or the log writer's (whose file may be held
//                   by a share that went away for tens of seconds, and whose loop paces the Event
//                   Log): a file that is slow to write then holds up nothing else.
//   local API       the local API's server with its listening socket and its connections
//                   (ApiServer), when [API] holds its rules: made there and served by the one job
//                   of the thread, which runs an Asio context until the program's end. It leaves
//                   the requests it takes in an inbox (RequestInbox) and posts the main window a
//                   word, and the window's thread hands them to the request intake as the
//                   register's own; it never waits for the window's thread, nor that for it.
// The port module's state (PortAccess) is the process's, but only the drawer thread touches it:
// its start-up is that thread's first job.
//
// The display, drawer, panel lists, web page and local API threads are workers (Worker, of the
// class of their devices), each made below before what hands it work, so that it goes after them,
// and each known to the program's end from its making on, which ends it and names what it is busy
// with should it not end.

// The display thread's devices, made on that thread: the serial display's port, the OPOS device's
// control and the Sharp terminal's controls are the Win32 ones.
std::unique_ptr<Displays> MakeDisplays(MessagePump& pump, TimerHost& timers, DiagnosticLog& log) {
  return std::make_unique<Displays>(
      std::make_unique<Win32SerialDevice>(),
      std::make_unique<OleLineDisplay>(OleLineDisplay::Kind::kOposDevice),
      [] { return std::make_unique<OleLineDisplay>(OleLineDisplay::Kind::kSharpTerminal); },
      std::make_unique<Win32UsbSerialPortList>(),
      // The display's handler reports by results; anything it raises still ends in the log.
      std::make_unique<Win32PortArrivals>([&log](const std::string& text) {
        log.Record("Handling word of a COM port failed: " + text);
      }),
      pump, timers, log);
}

// The drawer thread's devices, made on that thread.
std::unique_ptr<Drawers> MakeDrawers(MessagePump& pump, TimerHost& timers, PortAccess& portAccess,
                                     const std::string& programFolder, DiagnosticLog& log) {
  return std::make_unique<Drawers>(
      portAccess, std::make_unique<Win32DrawerLibrary>(programFolder),
      std::make_unique<Win32PrinterSpooler>(),
      std::make_unique<DeadlineNetworkSender>(std::make_unique<Win32NameLookup>(),
                                              std::make_unique<Win32NetworkConnector>(), pump),
      std::make_unique<Win32SerialDevice>(), [] { return std::make_unique<OleCashDrawer>(); }, pump,
      timers, log);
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

// The web page of the rows and its thread, whose device is the page's server, serving the rows of
// the mailbox. Made before what hands it rows, so that it goes after them.
struct WebPart {
  WebPart(DiagnosticLog& log, StatusBoard& board, ProgramEnd& programEnd)
      : work(
            [this, &log, &board](MessagePump&, TimerHost&) {
              return std::make_unique<WebServer>(mailbox, log, [&board] { return board.Status(); });
            },
            [&log](const std::string& text) { log.Record("Web page thread: " + text); }),
        page(work, mailbox, log) {
    programEnd.Add({"web page", [this](std::function<void()> ended) { page.End(std::move(ended)); },
                    work.Thread()});
  }
  WebPart(const WebPart&) = delete;
  WebPart& operator=(const WebPart&) = delete;

  PageMailbox mailbox;
  Win32Worker<WebServer> work;
  WebPage page;
};

// The local API and its thread, whose device is the API's server, leaving the requests it takes
// in the inbox that the main window takes them from. Made before the main window, so that it goes
// after it.
struct ApiPart {
  ApiPart(DiagnosticLog& log, StatusBoard& board, ProgramEnd& programEnd)
      : work(
            [this, &log, &board](MessagePump&, TimerHost&) {
              return std::make_unique<ApiServer>(inbox, log, board);
            },
            [&log](const std::string& text) { log.Record("Local API thread: " + text); }),
        api(work, inbox, log) {
    programEnd.Add({"local API", [this](std::function<void()> ended) { api.End(std::move(ended)); },
                    work.Thread()});
  }
  ApiPart(const ApiPart&) = delete;
  ApiPart& operator=(const ApiPart&) = delete;

  RequestInbox inbox;
  Win32Worker<ApiServer> work;
  LocalApi api;
};

// The status file and its thread, when the settings name one: its first job makes it, which
// writes the file at once; its timer does the rest. Ended with the program's other threads.
struct StatusFilePart {
  StatusFilePart(const std::string& path, DiagnosticLog& log, StatusBoard& board,
                 ProgramEnd& programEnd)
      : work(
            [path, &log, &board](MessagePump&, TimerHost& timers) {
              return std::make_unique<StatusFile>(
                  path, [&board] { return board.Status(); },
                  std::make_unique<Win32WholeFileWriter>(), timers, log);
            },
            [&log](const std::string& text) { log.Record("Status file thread: " + text); }) {
    programEnd.Add({"status file",
                    [this](std::function<void()> ended) { work.Finish(std::move(ended)); },
                    work.Thread()});
    try {
      work.Run(
          "writing the status file", [](StatusFile&) {},
          [path, &log](JobResult<void> result) {
            if (!result.Ran()) log.RecordChange(StatusFileNotWritten(path, result.WhyNotRun()));
          });
    } catch (const KelvoError& error) {
      log.RecordChange(StatusFileNotWritten(path, error.what()));
    }
  }
  StatusFilePart(const StatusFilePart&) = delete;
  StatusFilePart& operator=(const StatusFilePart&) = delete;

  Win32Worker<StatusFile> work;
};

// What serves the cash register: the settings in force and the settings' fields, the
// configuration, the drawer thread with the drawer queue, the display thread with the display
// queue, and the request intake. Making it opens no device but the port module's driver, which
// the drawer thread starts with as its first job: the start-up loads the configuration. The
// display thread starts at once, after everything that may fail to be made, so that a part left
// half-made never takes a running thread with it. Each thread is made before what hands it work,
// so that it goes after them; the program's end knows each from its making on.
struct ServerPart {
  ServerPart(Dialogs& dialogs, ProcessInfo& process, PortAccess& portAccess, MirrorRows& mirror,
             TimerHost& windowTimers, DiagnosticLog& log, StatusBoard& board,
             ProgramEnd& programEnd)
      : configuration(profileStore, process, settings, state, log),
        drawerWork(
            [&portAccess, folder = process.ProgramFolder(), &log](MessagePump& pump,
                                                                  TimerHost& timers) {
              return MakeDrawers(pump, timers, portAccess, folder, log);
            },
            [&log](const std::string& text) { log.Record("Drawer thread: " + text); },
            Win32BackgroundWork::Apartment::kSingleThreaded),
        displayWork([&log](MessagePump& pump,
                           TimerHost& timers) { return MakeDisplays(pump, timers, log); },
                    [this](const std::string& text) { displayQueue.ReportError(text); },
                    Win32BackgroundWork::Apartment::kSingleThreaded,
                    // Joining COM and making the devices overlap with making the windows: the
                    // start-up's connection finds them ready.
                    Win32BackgroundWork::Start::kAtOnce),
        display(displayWork, log),
        displayQueue(display, configuration, mirror, state, dialogs, log, windowTimers),
        drawer(drawerWork, log),
        drawerQueue(settings, drawer, log),
        intake(state, displayQueue, drawerQueue, board) {
    configuration.OnSettingsRead = [this] { drawerQueue.SettingsRead(); };
    programEnd.Add({"display",
                    [this](std::function<void()> ended) { displayQueue.End(std::move(ended)); },
                    displayWork.Thread()});
    programEnd.Add({"drawer",
                    [this](std::function<void()> ended) { drawerQueue.End(std::move(ended)); },
                    drawerWork.Thread()});
    drawerQueue.StartUp();
  }
  ServerPart(const ServerPart&) = delete;
  ServerPart& operator=(const ServerPart&) = delete;

  ServerState state;
  SettingsFields settings;
  Win32ProfileStore profileStore;
  Configuration configuration;
  Win32Worker<Drawers> drawerWork;
  Win32Worker<Displays> displayWork;
  DisplayJobs display;
  DisplayQueue displayQueue;
  DrawerJobs drawer;
  DrawerQueue drawerQueue;
  RequestIntake intake;
};

// What the operator sees and uses: the icon in the notification area and its menu, the commands,
// the settings panel with the thread of its lists and, made last so that it never exists
// half-wired, the main window. The icon is in the notification area from the commands' making on,
// and leaves it at the program's end. Its destruction takes the window first, then the icon.
struct ShellPart {
  ShellPart(Win32Application& application, Dialogs& dialogs, Win32MessagePump& pump,
            TimerHost& timers, NotificationArea& notificationArea, ServerPart& server,
            RequestInbox& apiInbox, LedMirrorRows& mirror, HICON icon, ProgramEnd& programEnd)
      : trayIcon(notificationArea, application, timers, pump, true),
        menus([&application] { return application.MenuOwner(); }),
        panelListWork(
            [](MessagePump&, TimerHost&) {
              return std::make_unique<PanelListDevices>(std::make_unique<Win32PrinterSpooler>(),
                                                        std::make_unique<Win32ComPortList>(),
                                                        std::make_unique<Win32UsbSerialPortList>());
            },
            ErrorReportOf(dialogs)),
        settingsPanel(server.settings, pump, panelListWork, ErrorReportOf(dialogs)),
        commands(application, trayIcon, dialogs, server.configuration, server.displayQueue,
                 settingsPanel, menus, reinterpret_cast<NotificationArea::IconHandle>(icon)),
        mainWindow(application, dialogs, server.intake, apiInbox, commands, trayIcon, mirror,
                   settingsPanel, programEnd) {
    programEnd.Add({"printer list",
                    [this](std::function<void()> ended) { panelListWork.Finish(std::move(ended)); },
                    panelListWork.Thread()});
    programEnd.AddShellStep([this] { trayIcon.RemoveTrayIcon(); });
  }
  ShellPart(const ShellPart&) = delete;
  ShellPart& operator=(const ShellPart&) = delete;

  TrayIcon trayIcon;
  Win32MenuDisplay menus;
  // The printers and COM ports the settings panel lists, asked away from the window's thread.
  Win32Worker<PanelListDevices> panelListWork;
  SettingsPanelWindow settingsPanel;
  OperatorCommands commands;
  MainWindow mainWindow;
};

// How long the end waits for the log's last lines to reach its file.
constexpr uint32_t kLogFinishMs = 1000;

LogEvent StartEvent(ProcessInfo& process) {
  std::string program = process.ModuleFileName();
  for (const std::string& argument : process.Arguments()) program += " " + argument;
  return Started(KELVO_VERSION_TEXT, program);
}

}  // namespace
}  // namespace kelvo

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace kelvo;
  Win32ProcessInfo process;
  // The till's figures for the web page's status and metrics answers and the status file, counted
  // from the changes the log tells it of, and from the requests.
  StatusBoard board(KELVO_VERSION_TEXT);
  // The log tells its changes to Windows' Event Log too, from its writer thread, and to the board.
  FileDiagnosticLog log(DiagnosticLogFileName(process), std::chrono::system_clock::now,
                        std::make_shared<Win32SystemEventLog>(), &board);
  log.RecordChange(StartEvent(process));
  Win32Dialogs windowsDialogs;
  LoggedDialogs dialogs(windowsDialogs, log);
  Win32MessagePump pump;
  // The port module's state is the process's, and the drawer thread alone touches it.
  Win32PlatformInfo platform;
  Win32ServiceControl services;
  Win32PortDevice portDevice;
  Win32PortOutput portOutput;
  PortAccess portAccess(platform, services, portDevice, portOutput);
  ProgramEnd programEnd(pump, log, [&log] { log.Finish(kLogFinishMs); });

  // The program's parts, made in this order and destroyed in the reverse. They are held here,
  // outside the start-up's error handling, so that an error at start-up is shown and logged, and
  // the threads made so far are ended by the program's end, before anything is destroyed: no
  // thread's destruction can end the process first.
  UniqueIcon icon(static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(KELVO_ICON_PROGRAM), IMAGE_ICON, 32, 32, 0)));
  std::optional<Win32TimerHost> timers;
  std::optional<Win32NotificationArea> notificationArea;
  std::optional<Win32Application> application;
  LedMirrorRows mirror;
  std::optional<WebPart> web;
  std::optional<ApiPart> api;
  std::optional<CustomerRows> customerRows;
  std::optional<ServerPart> server;
  std::optional<ShellPart> shell;
  std::optional<StatusFilePart> statusFile;
  bool failed = false;
  try {
    timers.emplace(ErrorReportOf(dialogs));
    notificationArea.emplace(ErrorReportOf(dialogs));
    application.emplace(MainWindow::kCaption, icon.get(), ErrorReportOf(dialogs));
    web.emplace(log, board, programEnd);
    api.emplace(log, board, programEnd);
    customerRows.emplace(mirror, web->page);
    // The display's failures are logged where the display thread's work ends: its boxes are not
    // logged again.
    server.emplace(windowsDialogs, process, portAccess, *customerRows, *timers, log, board,
                   programEnd);
    shell.emplace(*application, dialogs, pump, *timers, *notificationArea, *server, api->inbox,
                  mirror, icon.get(), programEnd);
    web->page.Start(server->configuration.ReadWebPageSettings());
    api->api.Start(server->configuration.ReadApiSettings());
    if (const std::string path = server->configuration.ReadStatusFileName(); !path.empty()) {
      statusFile.emplace(path, log, board, programEnd);
    }
    application->SetMainWindow(shell->mainWindow.Handle());
    windowsDialogs.SetOwner(shell->mainWindow.Handle());

    shell->commands.StartUp();
    if (application->ShowMainWindowAtStart()) application->SetMainWindowVisible(true);
    pump.Run();
  } catch (const std::exception& error) {
    dialogs.ShowErrorReport(error.what());
    failed = true;
  }
  programEnd.Run(failed ? EndedAfterError() : Ended());
  const int exitCode = failed ? 1 : pump.ExitCode();
  // A thread stuck in a vendor's call still uses what the program made: nothing of it may be
  // destroyed, so the process ends here, the log's last lines written.
  if (!programEnd.ThreadsEnded()) Win32BackgroundWork::EndProcessNow(exitCode);
  windowsDialogs.SetOwner(nullptr);
  return exitCode;
}
