#pragma once

#include <windows.h>

#include <string>

#include "platform/ErrorReport.h"
#include "platform/win32/Handles.h"

namespace kelvo {

// What a window class is registered with. The class is registered once per process, by the first
// window of that class.
struct WindowClass {
  const wchar_t* name = nullptr;
  UINT style = 0;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
};

// The base of every window of the program. It registers the class, keeps the object's address
// with the window and carries each message to HandleMessage, where a derived window lists the
// messages it handles, one line each, and hands the rest to Default.
//
// No exception leaves the window procedure: an error raised by a handler is given to the error
// report the window was made with (a modal box, so messages are dispatched meanwhile), and the
// message is answered with 0.
//
// When the system destroys the window (as a child with its parent, or by its own close), the
// object forgets the handle at WM_NCDESTROY; otherwise the object's destruction destroys the
// window. A derived class that must see the messages of its window's destruction destroys it in
// its own destructor with Destroy(): from the base's destructor the messages go to the default
// handling only.
class Window {
 public:
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Null before Create and after the window has been destroyed.
  HWND Handle() const { return window_.get(); }

 protected:
  explicit Window(ErrorReport onError) : onError_(std::move(onError)) {}

  // Registers the class when no window of it exists yet and creates the window; the handle is
  // known (Handle()) from WM_NCCREATE on, so the creation messages reach HandleMessage. Raises
  // KelvoError with the system's reason when either fails.
  void Create(const WindowClass& windowClass, DWORD exStyle, const std::wstring& caption,
              DWORD style, int x, int y, int width, int height, HWND parent, HMENU menuOrId);
  void Destroy();

  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  ErrorReport onError_;
  UniqueWindow window_;
};

}  // namespace kelvo
