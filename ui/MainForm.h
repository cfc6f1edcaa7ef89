#pragma once

#include <string>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/MenuDisplay.h"
#include "server/Configuration.h"
#include "ui/PopupMenu.h"
#include "ui/SettingsPanelView.h"
#include "ui/TrayIcon.h"

namespace kelvo {

// What the main window does, apart from the window itself: its start-up, both context menus and
// their handlers, the close confirmation and the settings panel's buttons. The program keeps
// exactly one of two things on the desktop: the window with its taskbar entry, or the icon in the
// notification area.
//
// Every handler runs on the GUI thread from a window message. The confirmation box, the menus and
// the configuration's display connection dispatch messages, so a request can run nested in any of
// them. Errors raised by the configuration propagate to the caller (the window procedure), except
// those of the start-up's loading, which are reported here so that start-up goes on.
class MainForm {
 public:
  static constexpr char kCloseQuestion[] = "Vill du avsluta Kelvo Vovovozudar server?";
  static constexpr char kHint[] = "Kelvo vovovozudar server";

  // Applies the design data of the window's non-visual components in their order (the window
  // menu, the icon, the icon menu; the icon is added to the notification area as soon as it is
  // set visible, before any configuration is read) and ends their loading, which raises the icon's
  // start-up event. The window's visual components and the display come before.
  MainForm(Application& application, TTrayIcon& trayIcon, Dialogs& dialogs,
           Configuration& configuration, SettingsPanelView& panel, MenuDisplay& menus,
           NotificationArea::IconHandle icon);
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  // The window menu (right button on the window) and the icon menu.
  TPopupMenu PopupMenu1;
  TPopupMenu PopupMenu2;

  // The icon's start-up event: the main window stays hidden and has no taskbar entry.
  void TrayIcon1Startup(TTrayIcon& sender, bool& showAtStart);
  // The end of the window's creation: loads the configuration (connects the display and greets),
  // then switches the icon to the version-3 convention and minimising to the notification area.
  void FormCreate();

  void Instllningar1Click();  // "Inställningar": the settings panel, focus in the identifier
  void STng1Click();          // "Förminska": the window goes, the icon comes
  void ppnaq1Click();         // "Öppna": the icon goes, the window comes
  void Avsluta1Click();       // "Avsluta": ends the program at once, without a question

  // Every request to close the window, and the end of the session: asks the question. "&Nej"
  // sends the window to the notification area and answers false (the program goes on); any other
  // answer is true.
  bool FormCloseQuery();
  // The close request of the window: ends the program when FormCloseQuery allows it.
  void Close();

  void bu_stangClick();  // "S&täng": hides the panel, nothing saved
  void bu_sparaClick();  // "&Spara": saves, hides the panel, loads again

 private:
  Application& application_;
  TTrayIcon& trayIcon_;
  Dialogs& dialogs_;
  Configuration& configuration_;
  SettingsPanelView& panel_;
};

}  // namespace kelvo
