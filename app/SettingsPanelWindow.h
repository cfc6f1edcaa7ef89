#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComPortList.h"
#include "platform/PrinterSpooler.h"
#include "platform/UsbSerialPorts.h"
#include "platform/Worker.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Window.h"
#include "server/SettingsFields.h"
#include "ui/SettingsPanel.h"

namespace kelvo {

// The devices of the thread of the panel's lists: the spooler the panel asks for the installed
// printers, the system's list of COM ports and its list of USB COM ports.
struct PanelListDevices {
  PanelListDevices(std::unique_ptr<PrinterSpooler> madeSpooler,
                   std::unique_ptr<ComPortList> madeComPorts,
                   std::unique_ptr<UsbSerialPortList> madeUsbPorts)
      : spooler(std::move(madeSpooler)),
        comPorts(std::move(madeComPorts)),
        usbPorts(std::move(madeUsbPorts)) {}
  std::unique_ptr<PrinterSpooler> spooler;
  std::unique_ptr<ComPortList> comPorts;
  std::unique_ptr<UsbSerialPortList> usbPorts;
};

// The settings panel over the main window's client area, hidden until "Inställningar" opens it.
// Its controls are the fields of a SettingsFields, kept in step both ways: every change the
// operator makes is in the fields at once (so the drawer kind in force is always what the drawer
// field shows), and ShowFields puts the fields into the controls.
//
// The drawer field's list holds the drawers of the drawer's own hardware, then one entry for each
// printer installed in Windows (a drawer on its drawer port); the display field's list holds the
// ten Epson identifiers, then those of the COM ports the system has, then those of the USB COM
// ports by their devices (see DisplayChoices; the entry's port is not saved). Printers
// and ports are asked on the thread of the panel's lists (whose devices are PanelListDevices) each
// time the panel is shown: the panel opens at once however long the spooler takes, the ports
// first. Replacing a list's entries leaves its field's text alone.
//
// "Testa displayen" (Alt+D) sits left of "&Spara" and comes last in the tab order, after the
// drawer field, so that the specified controls keep their places and order; Shift+Tab from the
// display field reaches it at once. It hands the display field's text to onTest.
//
// The panel is made in two steps: the object first, so that the operator's commands can be given
// it, then its window, when the main window creates it as its child; nothing uses the panel
// before. Its keyboard works as a dialog's (Tab and Shift+Tab in the tab order, Alt+S, Alt+T,
// Alt+D) through the message pump, with which the window is registered while it exists.
class SettingsPanelWindow : public Window, public SettingsPanel {
 public:
  // The installed printers and the COM ports are asked of lists' devices each time the panel is
  // shown.
  SettingsPanelWindow(SettingsFields& fields, Win32MessagePump& pump,
                      Worker<PanelListDevices>& lists, ErrorReport onError);
  ~SettingsPanelWindow() override;

  // Creates the panel's window, hidden, as a child of parent; "&Spara" runs onSave, "S&täng"
  // onClose, "Testa &displayen" onTest with the display field's text.
  void Create(HWND parent, std::function<void()> onSave, std::function<void()> onClose,
              std::function<void(const std::string& identifier)> onTest);

  bool PanelVisible() override;
  void SetPanelVisible(bool visible) override;
  void FocusDisplayIdentifier() override;
  void ShowFields() override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaint();

  HWND AddControl(const wchar_t* windowClass, const std::wstring& text, DWORD style, int x, int y,
                  int width, int height, int id, HFONT font);
  void FieldChanged(int id, int notification);
  // Asks for the COM ports and the installed printers; the fields' lists show them once they are
  // known.
  void ListChoices();
  // The display field's entries after the fixed ones.
  void ShowPorts(const std::vector<std::string>& choices);
  void ShowPrinters(const std::vector<std::string>& printers);

  SettingsFields& fields_;
  Win32MessagePump& pump_;
  Worker<PanelListDevices>& lists_;
  std::function<void()> onSave_;
  std::function<void()> onClose_;
  std::function<void(const std::string& identifier)> onTest_;
  UniqueFont font_;
  UniqueFont italicFont_;
  HWND displayIdentifierField_ = nullptr;
  HWND centreRow1Box_ = nullptr;
  HWND centreRow2Box_ = nullptr;
  HWND drawerKindField_ = nullptr;
  bool showingFields_ = false;
};

}  // namespace kelvo
