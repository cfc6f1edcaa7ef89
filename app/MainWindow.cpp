#include "app/MainWindow.h"

#include <exception>

#include "platform/KelvoError.h"
#include "platform/win32/CodePage.h"

namespace kelvo {

namespace {
constexpr int kClientWidth = 399;
constexpr int kClientHeight = 168;
constexpr int kLeft = 630;
constexpr int kTop = 320;
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_POPUP;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
}  // namespace

MainWindow::MainWindow(HINSTANCE instance, Dialogs& dialogs, MessagePump& pump, TimerHost& timers,
                       ProcessInfo& process, Portio& portio)
    : dialogs_(dialogs),
      KVFD_(serialDevice_, pump, timers),
      sharpFrames_(
          [] { return std::make_unique<OleLineDisplay>(OleLineDisplay::Kind::kLineDisplay); }),
      router_(state_, pump, Opos_, KVFD_, sharpFrames_),
      connection_(state_, pump, Opos_, KVFD_, sharpFrames_),
      configuration_(profileStore_, process, settings_, state_, connection_, router_, *this,
                     dialogs),
      drawer_(settings_, pump, portio, drawerLibrary_) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kClassName;
  if (RegisterClassW(&wc) == 0) throw KelvoError("Cannot register the main window class");

  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  window_ =
      CreateWindowExW(kExStyle, kClassName, kCaption, kStyle, kLeft, kTop, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (window_ == nullptr) throw KelvoError("Cannot create the main window");
  // The mirror rows, where the photographed display's window is.
  la_Rad1_ = CreateWindowExW(0, L"STATIC", L" ", WS_CHILD | WS_VISIBLE, 39, 41, 323, 30, window_,
                             nullptr, instance, nullptr);
  la_Rad2_ = CreateWindowExW(0, L"STATIC", L" ", WS_CHILD | WS_VISIBLE, 39, 73, 323, 30, window_,
                             nullptr, instance, nullptr);
  FormCreate();
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void MainWindow::FormCreate() {
  // An error the display controls raise while connecting ends the loading here; it is reported and
  // the program carries on.
  try {
    configuration_.LoadSettings();
  } catch (const std::exception& error) {
    dialogs_.ShowErrorReport(error.what());
  }
}

void MainWindow::SetRow1Caption(const std::string& text) {
  SetWindowTextW(la_Rad1_, WideFrom1252(text).c_str());
}

void MainWindow::SetRow2Caption(const std::string& text) {
  SetWindowTextW(la_Rad2_, WideFrom1252(text).c_str());
}

void MainWindow::WMCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr) return;
  intake_.WMCopyData(
      DecodeRequest(static_cast<uint32_t>(data->dwData), data->cbData, data->lpData));
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      WMCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 0;  // the cash register reads nothing from the answer
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // Closed by the system: nothing is left for the destructor to destroy.
      HWND closed = window_;
      window_ = la_Rad1_ = la_Rad2_ = nullptr;
      return DefWindowProcW(closed, message, wParam, lParam);
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (self->window_ == nullptr) self->window_ = hwnd;
  // No error leaves the window procedure: what reaches here is the standard error report's.
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (const std::exception& error) {
    self->dialogs_.ShowErrorReport(error.what());
  } catch (...) {
    self->dialogs_.ShowErrorReport("Unknown error");
  }
  return 0;
}

}  // namespace kelvo
