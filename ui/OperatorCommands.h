#pragma once

#include <string>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/MenuDisplay.h"
#include "server/Configuration.h"
#include "server/DisplayQueue.h"
#include "ui/PopupMenu.h"
#include "ui/SettingsPanel.h"
#include "ui/TrayIcon.h"

namespace kelvo {

// What the operator can do with the program, apart from the window itself: its start-up, both
// context menus and their commands, the close question and the settings panel's buttons. The
// program keeps exactly one of two things on the desktop: the window with its taskbar entry, or
// the icon in the notification area.
//
// Every command runs on the window's thread from a window message. The question and the menus
// dispatch messages, so a request can arrive in any of them. Loading the settings is display work
// (DisplayQueue::LoadSettings): it waits for the display work in progress, except for connection
// attempts, which it ends.
class OperatorCommands {
 public:
  static constexpr char kCloseQuestion[] = "Vill du avsluta Kelvo Vovovozudar server?";
  static constexpr char kHint[] = "Kelvo vovovozudar server";

  // Sets up the window menu and the icon with its menu, in that order. The icon is added to the
  // notification area at once, before any configuration is read, and keeps the main window hidden
  // when the program starts. The panel is the main window's: it is only used once that exists.
  OperatorCommands(Application& application, TrayIcon& trayIcon, Dialogs& dialogs,
                   Configuration& configuration, DisplayQueue& display, SettingsPanel& panel,
                   MenuDisplay& menus, NotificationArea::IconHandle icon);
  OperatorCommands(const OperatorCommands&) = delete;
  OperatorCommands& operator=(const OperatorCommands&) = delete;

  // The window menu (right button on the window) and the icon menu.
  PopupMenu windowMenu;
  PopupMenu iconMenu;

  // Once the main window exists: loads the configuration (connects the display and greets: the
  // first display work, so it starts at once), and once that has ended switches the icon to the
  // version-3 convention and minimising to the notification area.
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
  // "&Spara": writes the fields to the file, hides the panel and loads the settings again (as
  // display work). A write that fails raises its error; the panel then stays open.
  void SaveSettings();
  // "Testa displayen": the test pattern on the display that identifier (the field's, unsaved)
  // names, then the rows again on the display of the settings (DisplayQueue::TestDisplay).
  void TestDisplay(const std::string& identifier);

 private:
  // The icon's start-up event: the main window stays hidden and has no taskbar entry.
  static void KeepWindowHiddenAtStart(TrayIcon& sender, bool& showAtStart);

  Application& application_;
  TrayIcon& trayIcon_;
  Dialogs& dialogs_;
  Configuration& configuration_;
  DisplayQueue& display_;
  SettingsPanel& panel_;
};

}  // namespace kelvo
