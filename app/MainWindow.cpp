#include "app/MainWindow.h"

#include <exception>

#include "platform/KelvoError.h"
#include "platform/win32/Win32Dialogs.h"

namespace kelvo {

namespace {
constexpr int kClientWidth = 399;
constexpr int kClientHeight = 168;
constexpr int kLeft = 630;
constexpr int kTop = 320;
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_POPUP;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
}  // namespace

MainWindow::MainWindow(HINSTANCE instance, Dialogs& dialogs, MessagePump& pump, Portio& portio)
    : dialogs_(dialogs), drawer_(settings_, pump, portio, drawerLibrary_) {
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
  FormCreate();
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void MainWindow::FormCreate() {
  // The display counts as active from start-up on; a failed display connection turns it off.
  state_.DisplayActive.assign(1, 'J');
}

void MainWindow::SetRow1Caption(const std::string& text) {
  row1_ = text;
  InvalidateRect(window_, nullptr, FALSE);
}

void MainWindow::SetRow2Caption(const std::string& text) {
  row2_ = text;
  InvalidateRect(window_, nullptr, FALSE);
}

void MainWindow::WMCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr) return;
  intake_.WMCopyData(
      DecodeRequest(static_cast<uint32_t>(data->dwData), data->cbData, data->lpData));
}

void MainWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  RECT client;
  GetClientRect(window_, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const std::wstring row1 = WideFrom1252(row1_);
  const std::wstring row2 = WideFrom1252(row2_);
  TextOutW(dc, 39, 41, row1.c_str(), static_cast<int>(row1.size()));
  TextOutW(dc, 39, 73, row2.c_str(), static_cast<int>(row2.size()));
  EndPaint(window_, &ps);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      WMCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 0;  // the cash register reads nothing from the answer
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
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
