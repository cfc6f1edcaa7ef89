#include "platform/win32/Win32Dialogs.h"

namespace kelvo {

std::wstring WideFrom1252(const std::string& text) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

void Win32Dialogs::ShowErrorReport(const std::string& text) {
  MessageBoxW(owner_, WideFrom1252(text).c_str(), L"Kelvo vovovozudar", MB_OK | MB_ICONERROR);
}

void Win32Dialogs::ShowFailure(const std::string& text) {
  MessageBoxW(owner_, WideFrom1252(text).c_str(), L"Fel", MB_OK | MB_ICONERROR);
}

}  // namespace kelvo
