/*
 * Connects the operator's menu commands, the notification-area icon and the settings panel's
 * buttons to the application, the display queue and the configuration. The constructor fills the
 * window menu, sets up the icon and its menu, and hooks the configuration's fill event to the
 * panel. Only then does it call the icon's StartUp, which raises the start-up handler. StartUp
 * here loads the settings through the display queue. The other commands switch between the window
 * and the icon, close the program, or save and test.
 */
#include "ui/OperatorCommands.h"

namespace kelvo {

OperatorCommands::OperatorCommands(Application& application, TrayIcon& trayIcon, Dialogs& dialogs,
                                   Configuration& configuration, DisplayQueue& display,
                                   SettingsPanel& panel, MenuDisplay& menus,
                                   NotificationArea::IconHandle icon)
    : windowMenu(menus),
      iconMenu(menus),
      application_(application),
      trayIcon_(trayIcon),
      dialogs_(dialogs),
      configuration_(configuration),
      display_(display),
      panel_(panel) {
  windowMenu.Add({"Inst\xE4llningar", [this] { OpenSettings(); }});
  windowMenu.Add({"F\xF6rminska", [this] { SendWindowToIcon(); }});
  windowMenu.Add({MenuDisplay::kSeparator, nullptr});
  windowMenu.Add({"Avsluta", [this] { Quit(); }});

  trayIcon_.SetHint(kHint);
  trayIcon_.SetIcon(icon);
  trayIcon_.SetIconVisible(true);
  trayIcon_.SetIconIndex(0);
  trayIcon_.SetAnimationInterval(400);
  // The icon gets this menu by address, so the entries added below are in the menu when it opens.
  trayIcon_.SetMenu(&iconMenu);
  trayIcon_.SetEnterExitEvents(true);
  // A static handler: it needs only the sender the icon passes.
  trayIcon_.OnStartup = &OperatorCommands::KeepWindowHiddenAtStart;

  iconMenu.Add({"\xD6ppna", [this] { OpenWindow(); }});
  iconMenu.Add({MenuDisplay::kSeparator, nullptr});
  iconMenu.Add({"Avsluta", [this] { Quit(); }});

  configuration_.OnFieldsFilled = [this] { panel_.ShowFields(); };
  // Comes after OnStartup is assigned, since the icon's StartUp raises that handler.
  trayIcon_.StartUp();
}

void OperatorCommands::KeepWindowHiddenAtStart(TrayIcon& sender, bool& showAtStart) {
  showAtStart = false;
  sender.HideTaskbarEntry();
}

void OperatorCommands::StartUp() {
  // Once the display is connected and greeted (or its loading left off with an error), whatever
  // came of it: the program must live in the notification area in any case.
  display_.LoadSettings([this] {
    trayIcon_.SetConvention(IconConvention::kVersion3);
    trayIcon_.SetMinimizeToTray(true);
  });
}

void OperatorCommands::OpenSettings() {
  panel_.SetPanelVisible(true);
  panel_.FocusDisplayIdentifier();
}

void OperatorCommands::SendWindowToIcon() { trayIcon_.SendToTray(); }

void OperatorCommands::OpenWindow() {
  trayIcon_.SetIconVisible(false);
  trayIcon_.ShowMainWindow();
}

void OperatorCommands::Quit() { application_.Quit(); }

bool OperatorCommands::ConfirmEnd() {
  if (dialogs_.Confirm(kCloseQuestion) != Dialogs::Answer::kNo) return true;
  trayIcon_.SendToTray();
  return false;
}

void OperatorCommands::CloseWindow() {
  if (ConfirmEnd()) application_.Quit();
}

void OperatorCommands::CloseSettings() { panel_.SetPanelVisible(false); }

void OperatorCommands::SaveSettings() {
  configuration_.WriteSettings();
  panel_.SetPanelVisible(false);
  // The reload comes after the write, so it reads the fields just saved.
  display_.LoadSettings();
}

void OperatorCommands::TestDisplay(const std::string& identifier) {
  display_.TestDisplay(identifier);
}

}  // namespace kelvo
