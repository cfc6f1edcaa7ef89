#include "platform/win32/Window.h"

#include <exception>

#include "platform/win32/CodePage.h"
#include "platform/win32/Win32Error.h"

namespace kelvo {

Window::~Window() {
  if (window_) {
    // This object is going: whatever the destruction sends gets the default handling.
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    window_.reset();
  }
}

void Window::Create(const WindowClass& windowClass, DWORD exStyle, const std::wstring& caption,
                    DWORD style, int x, int y, int width, int height, HWND parent, HMENU menuOrId) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExW(instance, windowClass.name, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = windowClass.style;
    wc.lpfnWndProc = &Procedure;
    wc.hInstance = instance;
    wc.hIcon = windowClass.icon;
    wc.hIconSm = windowClass.icon;
    wc.hCursor = windowClass.cursor;
    wc.hbrBackground = windowClass.background;
    wc.lpszClassName = windowClass.name;
    if (RegisterClassExW(&wc) == 0) {
      const DWORD error = GetLastError();
      throw Win32Failure("Registering the window class " + NarrowFromWide(windowClass.name, 1252),
                         error);
    }
  }
  const HWND created = CreateWindowExW(exStyle, windowClass.name, caption.c_str(), style, x, y,
                                       width, height, parent, menuOrId, instance, this);
  if (created == nullptr) {
    const DWORD error = GetLastError();
    throw Win32Failure("Creating a window of class " + NarrowFromWide(windowClass.name, 1252),
                       error);
  }
}

void Window::Destroy() {
  // The handle stays known while the destruction's messages arrive; WM_NCDESTROY forgets it.
  DestroyKeepingHandle(window_);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window_.get(), message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->window_.reset(hwnd);
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  RunReportingErrors(self->onError_,
                     [&] { result = self->HandleMessage(message, wParam, lParam); });
  if (message == WM_NCDESTROY) {
    // The system has destroyed the window: nothing is left for this object to destroy.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->window_.release();
  }
  return result;
}

}  // namespace kelvo
