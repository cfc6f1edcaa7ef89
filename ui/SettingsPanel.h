#pragma once

namespace kelvo {

// The settings panel as the main window shows it: a panel over the whole client area with the
// four fields of SettingsFields as controls. The controls and the model are one: whatever the
// operator types or chooses is in the model at once, and ShowFields puts what the model holds
// (after the configuration has been loaded) into the controls.
class SettingsPanel {
 public:
  virtual ~SettingsPanel() = default;

  virtual bool PanelVisible() = 0;
  virtual void SetPanelVisible(bool visible) = 0;
  // Puts the keyboard focus into the display identifier's field.
  virtual void FocusDisplayIdentifier() = 0;
  virtual void ShowFields() = 0;
};

}  // namespace kelvo
