#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/win32/Handles.h"
#include "platform/win32/Window.h"
#include "server/SettingsPanel.h"
#include "ui/SettingsPanelView.h"

namespace kelvo {

// pa_Installningar: the settings panel over the main window's client area, hidden until
// "Inställningar" opens it. Its controls are the fields of a SettingsPanel, kept in step both
// ways: every change the operator makes is in the fields at once (so the drawer kind in force is
// always what co_Kassalada shows), and ShowFields puts the fields into the controls.
//
// Keyboard use as in a dialog (Tab and Shift+Tab in the tab order, Alt+S, Alt+T) needs the
// program's message loop to offer each message to TranslateDialogMessage first.
class SettingsPanelWindow : public Window, public SettingsPanelView {
 public:
  SettingsPanelWindow(HWND parent, SettingsPanel& fields, std::function<void()> bu_sparaClick,
                      std::function<void()> bu_stangClick, ErrorReport onError);

  bool PanelVisible() override;
  void SetPanelVisible(bool visible) override;
  void FocusDisplayIdentifier() override;
  void ShowFields() override;

  // True when msg was a keyboard message for the panel's controls and has been handled.
  bool TranslateDialogMessage(MSG& msg);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaint();

  HWND AddControl(const wchar_t* windowClass, const std::wstring& text, DWORD style, int x, int y,
                  int width, int height, int id, HFONT font);
  void FieldChanged(int id, int notification);

  SettingsPanel& fields_;
  std::function<void()> bu_sparaClick_;
  std::function<void()> bu_stangClick_;
  UniqueFont font_;
  UniqueFont italicFont_;
  HWND ed_LCDDisplayID_ = nullptr;
  HWND cb_CRad1_ = nullptr;
  HWND cb_CRad2_ = nullptr;
  HWND co_Kassalada_ = nullptr;
  bool showingFields_ = false;
};

}  // namespace kelvo
