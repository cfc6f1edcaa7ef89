#pragma once

#include <string>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/MenuDisplay.h"
#include "server/Configuration.h"
#include "server/RequestIntake.h"
#include "ui/PopupMenu.h"
#include "ui/SettingsPanel.h"
#include "ui/TrayIcon.h"

namespace kelvo {

// What the operator can do with the program, apart from the window itself: its start-up, both
// context menus and their commands, the close question and the settings panel's buttons. The
// program keeps exactly one of two things on the desktop: the window with its taskbar entry, or
// the icon in the notification area.
//
// Every command runs on the GUI thread from a window message. The question and the menus dispatch
// messages, so a request can arrive in any of them. Loading and saving the settings are display
// work of the request intake: they wait for the display work in progress, and their errors are
// shown in the standard error report.
class OperatorCommands {
 public:
  static constexpr char kCloseQuestion[] = "Vill du avsluta Kelvo Vovovozudar server?";
  static constexpr char kHint[] = "Kelvo vovovozudar server";

  // Sets up the window menu and the icon with its menu, in that order. The icon is added to the
  // notification area at once, before any configuration is read, and keeps the main window hidden
  // when the program starts. The panel is the main window's: it is only used once that exists.
  OperatorCommands(Application& application, TrayIcon& trayIcon, Dialogs& dialogs,
                   Configuration& configuration, RequestIntake& intake, SettingsPanel& panel,
                   MenuDisplay& menus, NotificationArea::IconHandle icon);
  OperatorCommands(const OperatorCommands&) = delete;
  OperatorCommands& operator=(const OperatorCommands&) = delete;

  // The window menu (right button on the window) and the icon menu.
  PopupMenu windowMenu;
  PopupMenu iconMenu;

  // Once the main window exists: loads the configuration (connects the display and greets), then
  // switches the icon to the version-3 convention and minimising to the notification area. The
  // loading is the first display work, so it runs at once.
  void StartUp();

  void OpenSettings();      // "Inställningar": the settings panel, focus in the identifier
  void SendWindowToIcon();  // "Förminska": the window goes, the icon comes
  void OpenWindow();        // "Öppna": the icon goes, the window comes
  void Quit();              // "Avsluta": ends the program at once, without a question

  // Every request to close the window, and the end of the session: asks the question. "&Nej"
  // sends the window to the notification area and answers false (the program goes on); any other
  // answer is true.
  bool ConfirmEnd();
  // The close request of the window: ends the program when ConfirmEnd allows it.
  void CloseWindow();

  void CloseSettings();  // "S&täng": hides the panel, nothing saved
  void SaveSettings();   // "&Spara": saves, hides the panel, loads again (as display work)

 private:
  // The icon's start-up event: the main window stays hidden and has no taskbar entry.
  static void KeepWindowHiddenAtStart(TrayIcon& sender, bool& showAtStart);

  Application& application_;
  TrayIcon& trayIcon_;
  Dialogs& dialogs_;
  Configuration& configuration_;
  RequestIntake& intake_;
  SettingsPanel& panel_;
};

}  // namespace kelvo
