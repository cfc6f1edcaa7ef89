#include "platform/win32/Win32Dialogs.h"

#include "platform/win32/CodePage.h"

namespace kelvo {

void Win32Dialogs::ShowErrorReport(const std::string& text) {
  MessageBoxW(owner_, WideFrom1252(text).c_str(), L"Kelvo vovovozudar", MB_OK | MB_ICONERROR);
}

void Win32Dialogs::ShowFailure(const std::string& text) {
  MessageBoxW(owner_, WideFrom1252(text).c_str(), L"Fel", MB_OK | MB_ICONERROR);
}

}  // namespace kelvo
