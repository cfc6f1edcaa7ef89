#pragma once

#include <string>

namespace kelvo {

// The four fields of the settings panel as the program's logic sees them. The configuration fills
// them when it is loaded and reads them when it is saved; the drawer kind in force is whatever
// co_Kassalada holds at the moment of a drawer request, saved or not. Texts are code page 1252.
struct SettingsPanel {
  std::string ed_LCDDisplayID;                 // display identifier
  bool cb_CRad1 = false;                       // centre row 1
  bool cb_CRad2 = false;                       // centre row 2
  std::string co_Kassalada = "Anv\xE4nds ej";  // cash drawer kind; "Används ej" is none
};

}  // namespace kelvo
