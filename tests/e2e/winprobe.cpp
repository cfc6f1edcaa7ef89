// winprobe: looks at the windows of the Wine desktop for the end-to-end tests.
//
//   winprobe wait-window CLASS MS   exit 0 once a top-level window of CLASS exists, 1 after MS
//   winprobe visible CLASS          prints "visible" or "hidden" for the first window of CLASS
//   winprobe boxes                  prints one line per message box: its title, then its texts
//   winprobe press-box TITLE        presses the first button of the message box TITLE; exit 1 if
//                                   there is none
//   winprobe close CLASS            posts WM_CLOSE to the window of CLASS
//   winprobe children CLASS         prints the text of each child window of the window of CLASS,
//                                   one a line, in creation order

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[1024];
  int length = GetWindowTextW(hwnd, buffer, 1024);
  return std::wstring(buffer, static_cast<size_t>(length));
}

struct BoxSearch {
  const wchar_t* title;  // null: every box
  HWND found;
};

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  wchar_t cls[64];
  GetClassNameW(child, cls, 64);
  std::printf("\t%s:%s", Utf8(cls).c_str(), Utf8(TextOf(child)).c_str());
  return TRUE;
}

BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<BoxSearch*>(lParam);
  wchar_t cls[64];
  GetClassNameW(hwnd, cls, 64);
  if (std::wstring(cls) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
  if (search->title == nullptr) {
    std::printf("%s", Utf8(TextOf(hwnd)).c_str());
    EnumChildWindows(hwnd, &PrintChild, 0);
    std::printf("\n");
    return TRUE;
  }
  if (TextOf(hwnd) == search->title) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindButton(HWND child, LPARAM lParam) {
  wchar_t cls[64];
  GetClassNameW(child, cls, 64);
  if (std::wstring(cls) == L"Button") {
    *reinterpret_cast<HWND*>(lParam) = child;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK PrintChildLine(HWND child, LPARAM) {
  std::printf("%s\n", Utf8(TextOf(child)).c_str());
  return TRUE;
}

int Usage() {
  std::fprintf(stderr,
               "usage: winprobe wait-window CLASS MS | visible CLASS | boxes | "
               "press-box TITLE | close CLASS | children CLASS\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  std::wstring command = argv[1];
  if (command == L"wait-window" && argc == 4) {
    const DWORD limit = static_cast<DWORD>(_wtoi(argv[3]));
    const DWORD start = GetTickCount();
    while (FindWindowW(argv[2], nullptr) == nullptr) {
      if (GetTickCount() - start > limit) return 1;
      Sleep(20);
    }
    return 0;
  }
  if (command == L"visible" && argc == 3) {
    HWND hwnd = FindWindowW(argv[2], nullptr);
    if (hwnd == nullptr) return 1;
    std::printf("%s\n", IsWindowVisible(hwnd) ? "visible" : "hidden");
    return 0;
  }
  if (command == L"boxes" && argc == 2) {
    BoxSearch search{nullptr, nullptr};
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
    return 0;
  }
  if (command == L"press-box" && argc == 3) {
    BoxSearch search{argv[2], nullptr};
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return 1;
    HWND button = nullptr;
    EnumChildWindows(search.found, &FindButton, reinterpret_cast<LPARAM>(&button));
    if (button == nullptr) return 1;
    PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return 0;
  }
  if (command == L"close" && argc == 3) {
    HWND hwnd = FindWindowW(argv[2], nullptr);
    if (hwnd == nullptr) return 1;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == L"children" && argc == 3) {
    HWND hwnd = FindWindowW(argv[2], nullptr);
    if (hwnd == nullptr) return 1;
    EnumChildWindows(hwnd, &PrintChildLine, 0);
    return 0;
  }
  return Usage();
}
