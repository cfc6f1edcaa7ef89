#include "platform/win32/Win32Error.h"

#include "platform/win32/CodePage.h"

namespace kelvo {

std::string SystemErrorText(DWORD error) {
  std::string text = "Error " + std::to_string(error);
  wchar_t buffer[512];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     buffer, sizeof buffer / sizeof buffer[0], nullptr);
  std::wstring_view description(buffer, length);
  while (!description.empty() && (description.back() == L'\r' || description.back() == L'\n' ||
                                  description.back() == L' ')) {
    description.remove_suffix(1);
  }
  if (!description.empty()) text += ": " + NarrowFromWide(description, 1252);
  return text;
}

KelvoError Win32Failure(const std::string& operation, DWORD error) {
  return KelvoError(operation + ": " + SystemErrorText(error));
}

KelvoError LastWin32Failure(const char* operation) {
  const DWORD error = GetLastError();
  return Win32Failure(operation, error);
}

}  // namespace kelvo
