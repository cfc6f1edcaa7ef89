#include "platform/win32/Win32Dialogs.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/ConfirmationBox.h"

namespace kelvo {

void Win32Dialogs::ShowErrorReport(const std::string& text) {
  MessageBoxW(Owner(), WideFrom1252(text).c_str(), L"Kelvo vovovozudar", MB_OK | MB_ICONERROR);
}

void Win32Dialogs::ShowFailure(const std::string& text) {
  MessageBoxW(Owner(), WideFrom1252(text).c_str(), L"Fel", MB_OK | MB_ICONERROR);
}

Dialogs::Answer Win32Dialogs::Confirm(const std::string& text) {
  return ShowConfirmationBox(Owner(), text);
}

HWND Win32Dialogs::Owner() const {
  return owner_ != nullptr && IsWindowVisible(owner_) ? owner_ : nullptr;
}

}  // namespace kelvo
