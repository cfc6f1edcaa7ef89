#include "app/MainWindow.h"

#include <windowsx.h>

#include "KelvoVersion.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Fonts.h"
#include "platform/win32/Win32Error.h"
#include "ui/DisplayPicture.h"

namespace kelvo {

namespace {

constexpr int kClientWidth = 399;
constexpr int kClientHeight = 168;
constexpr int kLeft = 630;
constexpr int kTop = 320;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
constexpr COLORREF kRed = RGB(255, 0, 0);

// A text label drawn on the window's surface, without a window of its own.
struct PaintedLabel {
  RECT place;
  const wchar_t* text;
};
constexpr PaintedLabel kLabel1{{171, 119, 171 + 55, 119 + 16}, L"Kelvo AB"};
constexpr PaintedLabel kVersion{{363, 119, 363 + 25, 119 + 16}, KELVO_VERSION_LABEL};

}  // namespace

MainWindow::MainWindow(Win32Application& application, Dialogs& dialogs, MessagePump& pump,
                       TimerHost& timers, NotificationArea& notificationArea, MenuDisplay& menus,
                       ProcessInfo& process, Portio& portio, HICON icon, DiagnosticLog& log)
    : Window(ErrorReportOf(dialogs)),
      application_(application),
      labelFont_(MakeFont(L"Arial", 13, FW_BOLD)) {
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  Create({.name = kClassName,
          .background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
          .cursor = LoadCursorW(nullptr, IDC_ARROW)},
         kExStyle, kCaption, kStyle, kLeft, kTop, frame.right - frame.left,
         frame.bottom - frame.top, application.Handle(), nullptr);

  // The design data, component by component.
  DrawDisplayPicture(picture_);
  captionText1_ = AddCaptionText();
  captionText2_ = AddCaptionText();
  InitRow(la_Rad1_);
  InitRow(la_Rad2_);
  components_ = std::make_unique<Components>(application, dialogs, pump, timers, notificationArea,
                                             process, portio, *this, log);
  pa_Installningar_ = std::make_unique<SettingsPanelWindow>(
      Handle(), components_->settings, [this] { form_->bu_sparaClick(); },
      [this] { form_->bu_stangClick(); }, ErrorReportOf(dialogs));
  form_ = std::make_unique<MainForm>(application, components_->TrayIcon1, dialogs,
                                     components_->configuration, *pa_Installningar_, menus,
                                     reinterpret_cast<NotificationArea::IconHandle>(icon));
  form_->FormCreate();
}

MainWindow::~MainWindow() {
  // The window goes first, while everything it may still be sent about is alive.
  Destroy();
}

HWND MainWindow::AddCaptionText() {
  const HWND text = CreateWindowExW(0, L"STATIC", L" ", WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0,
                                    Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (text == nullptr) throw Win32Failure("Creating a mirror row");
  return text;
}

void MainWindow::InitRow(TLEDLabel& row) {
  row.OnInvalidate = [this, &row] { InvalidateRow(row); };
  row.SetColumns(19);
  row.SetRows(1);
  row.SetSize(2);
  row.SetOnColor(TLEDLabel::clLime);
  row.SetOffColor(930866);
  row.SetBgColor(TLEDLabel::clBlack);
  row.SetCaption(" ");
}

void MainWindow::InvalidateRow(const TLEDLabel& row) {
  // A hidden window is painted whole when it is shown; until then a request costs no call here.
  if (!IsWindowVisible(Handle())) return;
  const RECT place{row.Left(), row.Top(), row.Left() + row.Width(), row.Top() + row.Height()};
  InvalidateRect(Handle(), &place, FALSE);
}

void MainWindow::SetRow1Caption(const std::string& text) { la_Rad1_.SetCaption(text); }

void MainWindow::SetRow2Caption(const std::string& text) { la_Rad2_.SetCaption(text); }

bool MainWindow::TranslateDialogMessage(MSG& msg) {
  return pa_Installningar_ && pa_Installningar_->TranslateDialogMessage(msg);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == captionsRequested_ && captionsRequested_ != 0) return OnCaptionsRequested();
  switch (message) {
    case WM_COPYDATA:
      return OnCopyData(lParam);
    case WM_CLOSE:
      return OnClose();
    case WM_QUERYENDSESSION:
      return OnQueryEndSession();
    case WM_ENDSESSION:
      return OnEndSession(wParam);
    case WM_CONTEXTMENU:
      return OnContextMenu(lParam);
    case WM_SHOWWINDOW:
      return OnShowWindow(wParam, lParam);
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam, lParam);
    case WM_ACTIVATE:
      return OnActivate(wParam, lParam);
    case WM_SETFOCUS:
      return OnSetFocus(wParam, lParam);
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_PAINT:
      return OnPaint();
    default:
      return Default(message, wParam, lParam);
  }
}

LRESULT MainWindow::OnCaptionsRequested() {
  SetWindowTextW(captionText1_, WideFrom1252(la_Rad1_.Caption()).c_str());
  SetWindowTextW(captionText2_, WideFrom1252(la_Rad2_.Caption()).c_str());
  return 1;
}

LRESULT MainWindow::OnCopyData(LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (data != nullptr && components_) {
    try {
      components_->intake.WMCopyData(
          DecodeRequest(static_cast<uint32_t>(data->dwData), data->cbData, data->lpData));
    } catch (...) {
      // The request ends here and its error goes to the operator's box. The cash register gets
      // its answer first: it must not wait until someone at the till presses OK.
      ReplyMessage(0);
      throw;
    }
  }
  return 0;  // the cash register reads nothing from the answer
}

LRESULT MainWindow::OnClose() {
  if (form_) form_->Close();
  return 0;
}

LRESULT MainWindow::OnQueryEndSession() {
  // "&Nej" refuses the log-off or shut-down; the program stays in the notification area.
  return !form_ || form_->FormCloseQuery() ? TRUE : FALSE;
}

LRESULT MainWindow::OnEndSession(WPARAM wParam) {
  if (wParam != FALSE) application_.Terminate();
  return 0;
}

LRESULT MainWindow::OnContextMenu(LPARAM lParam) {
  int x = GET_X_LPARAM(lParam);
  int y = GET_Y_LPARAM(lParam);
  if (x == -1 && y == -1) {
    // From the keyboard: at the client area's corner.
    POINT corner{0, 0};
    ClientToScreen(Handle(), &corner);
    x = corner.x;
    y = corner.y;
  }
  if (form_ && form_->PopupMenu1.AutoPopup()) form_->PopupMenu1.Popup(x, y);
  return 0;
}

LRESULT MainWindow::OnShowWindow(WPARAM wParam, LPARAM lParam) {
  if (form_) {
    TTrayIcon& trayIcon = components_->TrayIcon1;
    if (wParam != FALSE && lParam == 0) trayIcon.OwnerMessage(TOwnerEvent::kShownExplicitly);
    if (wParam == FALSE && lParam == SW_PARENTCLOSING &&
        trayIcon.OwnerMessage(TOwnerEvent::kHiddenForOwnerMinimize)) {
      return 0;
    }
  }
  return Default(WM_SHOWWINDOW, wParam, lParam);
}

LRESULT MainWindow::OnSysCommand(WPARAM wParam, LPARAM lParam) {
  if ((wParam & 0xFFF0) != SC_MINIMIZE) return Default(WM_SYSCOMMAND, wParam, lParam);
  if (form_ && components_->TrayIcon1.OwnerMessage(TOwnerEvent::kMinimizeCommand)) return 0;
  // Minimising the main window minimises the program.
  application_.Minimize();
  return 0;
}

LRESULT MainWindow::OnActivate(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(Handle(), focus)) focusedControl_ = focus;
  }
  return Default(WM_ACTIVATE, wParam, lParam);
}

LRESULT MainWindow::OnSetFocus(WPARAM wParam, LPARAM lParam) {
  // Back to the panel's field the operator left, as a dialog does.
  if (focusedControl_ != nullptr && IsWindow(focusedControl_) && IsWindowVisible(focusedControl_)) {
    SetFocus(focusedControl_);
    return 0;
  }
  return Default(WM_SETFOCUS, wParam, lParam);
}

LRESULT MainWindow::OnPaint() {
  PaintDC dc(Handle());
  RECT client;
  GetClientRect(Handle(), &client);
  frame_.Resize(client.right, client.bottom);
  picture_.CopyTo(frame_.DC(), 0, 0);  // larger than the client area: it covers all of it
  {
    SelectedObject font(frame_.DC(), labelFont_.get());
    SetTextColor(frame_.DC(), kRed);
    SetBkMode(frame_.DC(), TRANSPARENT);
    for (const PaintedLabel& label : {kLabel1, kVersion}) {
      RECT place = label.place;
      DrawTextW(frame_.DC(), label.text, -1, &place,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
  }
  for (const TLEDLabel* row : {&la_Rad1_, &la_Rad2_}) {
    row->Paint(rowSurface_);
    rowSurface_.CopyTo(frame_.DC(), row->Left(), row->Top());
  }
  frame_.CopyTo(dc.get(), 0, 0);
  return 0;
}

}  // namespace kelvo
