#pragma once

#include <windows.h>

#include <string>

#include "platform/Dialogs.h"

namespace kelvo {

// Message boxes, modal to the main window while it is shown; otherwise a box stands alone, with a
// taskbar entry of its own. Texts are converted from code page 1252 to UTF-16 here, so Swedish
// letters show on a Windows of any language.
class Win32Dialogs : public Dialogs {
 public:
  void SetOwner(HWND owner) { owner_ = owner; }
  void ShowErrorReport(const std::string& text) override;
  void ShowFailure(const std::string& text) override;
  Answer Confirm(const std::string& text) override;

 private:
  HWND Owner() const;

  HWND owner_ = nullptr;
};

}  // namespace kelvo
