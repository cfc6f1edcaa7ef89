/*
 * Wires the main window's two context menus, the notification-area icon and the settings panel to
 * their handlers, and handles start-up, closing and the panel's buttons. The constructor fills the
 * menus, configures the icon and hooks the configuration's fill event to the panel before ending
 * the icon's loading. FormCreate then loads the configuration, and the click handlers and
 * FormCloseQuery switch between the shown window and the icon.
 */
#include "ui/MainForm.h"

#include <exception>

namespace kelvo {

MainForm::MainForm(Application& application, TTrayIcon& trayIcon, Dialogs& dialogs,
                   Configuration& configuration, SettingsPanelView& panel, MenuDisplay& menus,
                   NotificationArea::IconHandle icon)
    : PopupMenu1(menus),
      PopupMenu2(menus),
      application_(application),
      trayIcon_(trayIcon),
      dialogs_(dialogs),
      configuration_(configuration),
      panel_(panel) {
  PopupMenu1.Add({"Instllningar1", "Inst\xE4llningar", [this] { Instllningar1Click(); }});
  PopupMenu1.Add({"STng1", "F\xF6rminska", [this] { STng1Click(); }});
  PopupMenu1.Add({"N2", "-", nullptr});
  PopupMenu1.Add({"Avsluta2", "Avsluta", [this] { Avsluta1Click(); }});

  trayIcon_.SetHint(kHint);
  trayIcon_.SetIcon(icon);
  trayIcon_.SetIconVisible(true);
  trayIcon_.SetIconIndex(0);
  trayIcon_.SetAnimationInterval(400);
  // The icon holds this menu by address, so the entries added to it below are there when it opens.
  trayIcon_.SetPopupMenu(&PopupMenu2);
  trayIcon_.SetEnterExitEvents(true);
  trayIcon_.OnStartup = [this](TTrayIcon& sender, bool& showAtStart) {
    TrayIcon1Startup(sender, showAtStart);
  };

  PopupMenu2.Add({"ppnaq1", "\xD6ppna", [this] { ppnaq1Click(); }});
  PopupMenu2.Add({"N1", "-", nullptr});
  PopupMenu2.Add({"Avsluta1", "Avsluta", [this] { Avsluta1Click(); }});

  // Whenever the configuration reports the panel filled, the controls are refreshed from the
  // model.
  configuration_.OnPanelFilled = [this] { panel_.ShowFields(); };
  trayIcon_.Loaded();
}

void MainForm::TrayIcon1Startup(TTrayIcon& sender, bool& showAtStart) {
  showAtStart = false;
  sender.HideTaskbarEntry();
}

void MainForm::FormCreate() {
  // An error a display control raises while connecting ends the loading; it is reported, and the
  // icon is set up all the same, so that the program still lives in the notification area.
  try {
    configuration_.LoadSettings();
  } catch (const std::exception& error) {
    dialogs_.ShowErrorReport(error.what());
  }
  trayIcon_.SetIconBehaviour(TIconBehaviour::ibShellVersion3);
  trayIcon_.SetMinimizeToTray(true);
}

void MainForm::Instllningar1Click() {
  panel_.SetPanelVisible(true);
  panel_.FocusDisplayIdentifier();
}

void MainForm::STng1Click() {
  // The window is hidden first and the icon shown after it, so one of the two stays on the
  // desktop; FormCloseQuery's refusal does the same.
  trayIcon_.HideMainWindow();
  trayIcon_.SetIconVisible(true);
}

void MainForm::ppnaq1Click() {
  // The icon is removed before the window comes back, the reverse of STng1Click.
  trayIcon_.SetIconVisible(false);
  trayIcon_.ShowMainWindow();
}

void MainForm::Avsluta1Click() { application_.Terminate(); }

bool MainForm::FormCloseQuery() {
  if (dialogs_.Confirm(kCloseQuestion) != Dialogs::Answer::kNo) return true;
  trayIcon_.HideMainWindow();
  trayIcon_.SetIconVisible(true);
  return false;
}

void MainForm::Close() {
  if (FormCloseQuery()) application_.Terminate();
}

void MainForm::bu_stangClick() { panel_.SetPanelVisible(false); }

void MainForm::bu_sparaClick() {
  // Hiding the panel goes to the configuration as a callback, so the panel closes only if and when
  // the configuration runs it.
  configuration_.bu_sparaClick([this] { panel_.SetPanelVisible(false); });
}

}  // namespace kelvo
