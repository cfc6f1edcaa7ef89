#include "app/MainWindow.h"

#include <windowsx.h>

#include <optional>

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
constexpr COLORREF kLabelRed = RGB(255, 0, 0);

// A text label drawn on the window's surface, without a window of its own.
struct PaintedLabel {
  RECT place;
  const wchar_t* text;
};
constexpr PaintedLabel kMakerLabel{{171, 119, 171 + 55, 119 + 16}, L"Kelvo AB"};
constexpr PaintedLabel kVersionLabel{{363, 119, 363 + 25, 119 + 16}, KELVO_VERSION_LABEL};

}  // namespace

MainWindow::MainWindow(Win32Application& application, Dialogs& dialogs, RequestIntake& intake,
                       RequestInbox& inbox, OperatorCommands& commands, TrayIcon& trayIcon,
                       LedMirrorRows& mirror, SettingsPanelWindow& settingsPanel,
                       ProgramEnd& programEnd)
    : Window(ErrorReportOf(dialogs)),
      application_(application),
      intake_(intake),
      inbox_(inbox),
      commands_(commands),
      trayIcon_(trayIcon),
      mirror_(mirror),
      programEnd_(programEnd),
      labelFont_(MakeFont(L"Arial", 13, FW_BOLD)) {
  DrawDisplayPicture(picture_);
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  Create({.name = kClassName,
          .background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
          .cursor = LoadCursorW(nullptr, IDC_ARROW)},
         kExStyle, kCaption, kStyle, kLeft, kTop, frame.right - frame.left,
         frame.bottom - frame.top, application.Handle(), nullptr);
  captionText1_ = AddCaptionText();
  captionText2_ = AddCaptionText();
  settingsPanel.Create(
      Handle(), [&commands] { commands.SaveSettings(); }, [&commands] { commands.CloseSettings(); },
      [&commands](const std::string& identifier) { commands.TestDisplay(identifier); });
  mirror_.OnRowChanged = [this](const LedLabel& row) { InvalidateRow(row); };
  inbox_.AttachTaker(
      [window = Handle()] { return PostMessageW(window, kRequestsWaiting, 0, 0) != FALSE; });
}

MainWindow::~MainWindow() {
  inbox_.DetachTaker();
  mirror_.OnRowChanged = nullptr;
  // The window goes first, while everything it may still be sent about is alive.
  Destroy();
}

HWND MainWindow::AddCaptionText() {
  const HWND text = CreateWindowExW(0, L"STATIC", L" ", WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0,
                                    Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (text == nullptr) throw LastWin32Failure("Creating a mirror row");
  return text;
}

void MainWindow::InvalidateRow(const LedLabel& row) {
  // A hidden window is painted whole when it is shown; until then a request costs no call here.
  if (!IsWindowVisible(Handle())) return;
  const RECT place{row.Left(), row.Top(), row.Left() + row.Width(), row.Top() + row.Height()};
  InvalidateRect(Handle(), &place, FALSE);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == captionsRequested_ && captionsRequested_ != 0) return OnCaptionsRequested();
  switch (message) {
    case WM_COPYDATA:
      return OnCopyData(lParam);
    case kRequestsWaiting:
      return OnRequestsWaiting();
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
  SetWindowTextW(captionText1_, WideFrom1252(mirror_.Row1().Caption()).c_str());
  SetWindowTextW(captionText2_, WideFrom1252(mirror_.Row2().Caption()).c_str());
  return 1;
}

LRESULT MainWindow::OnCopyData(LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (data == nullptr) return 0;
  // The request is copied out of the sender's buffer, which is valid only until the answer, and
  // the cash register gets its answer before any work starts: it never waits for a device.
  const DisplayRequest request =
      DecodeRequest(static_cast<uint32_t>(data->dwData), data->cbData, data->lpData);
  ReplyMessage(0);
  // Windows hands a sent message over before the posted word that the local API's requests wait:
  // those, taken before this one came, go first, so that the newest request wins, whichever way
  // it came.
  OnRequestsWaiting();
  intake_.HandleRequest(request, TillStatus::RequestSource::kRegister);
  return 0;  // the cash register reads nothing from the answer
}

LRESULT MainWindow::OnRequestsWaiting() {
  // One at a time: a request's work may open a box, whose loop may take the next ones in turn.
  while (const std::optional<DisplayRequest> request = inbox_.Take()) {
    intake_.HandleRequest(*request, TillStatus::RequestSource::kApi);
  }
  return 0;
}

LRESULT MainWindow::OnClose() {
  commands_.CloseWindow();
  return 0;
}

LRESULT MainWindow::OnQueryEndSession() {
  // "&Nej" refuses the log-off or shut-down; the program stays in the notification area.
  return commands_.ConfirmEnd() ? TRUE : FALSE;
}

LRESULT MainWindow::OnEndSession(WPARAM wParam) {
  if (wParam == FALSE) return 0;
  // Windows may end the process as soon as this returns: the program ends here, devices let go of.
  programEnd_.Run();
  application_.Quit();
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
  if (commands_.windowMenu.AutoPopup()) commands_.windowMenu.Popup(x, y);
  return 0;
}

LRESULT MainWindow::OnShowWindow(WPARAM wParam, LPARAM lParam) {
  if (wParam != FALSE && lParam == 0) trayIcon_.OwnerMessage(OwnerEvent::kShownExplicitly);
  if (wParam == FALSE && lParam == SW_PARENTCLOSING &&
      trayIcon_.OwnerMessage(OwnerEvent::kHiddenForOwnerMinimize)) {
    return 0;
  }
  return Default(WM_SHOWWINDOW, wParam, lParam);
}

LRESULT MainWindow::OnSysCommand(WPARAM wParam, LPARAM lParam) {
  if ((wParam & 0xFFF0) != SC_MINIMIZE) return Default(WM_SYSCOMMAND, wParam, lParam);
  if (trayIcon_.OwnerMessage(OwnerEvent::kMinimizeCommand)) return 0;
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
    SetTextColor(frame_.DC(), kLabelRed);
    SetBkMode(frame_.DC(), TRANSPARENT);
    for (const PaintedLabel& label : {kMakerLabel, kVersionLabel}) {
      RECT place = label.place;
      DrawTextW(frame_.DC(), label.text, -1, &place,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
  }
  for (const LedLabel* row : {&mirror_.Row1(), &mirror_.Row2()}) {
    row->Paint(rowSurface_);
    rowSurface_.CopyTo(frame_.DC(), row->Left(), row->Top());
  }
  frame_.CopyTo(dc.get(), 0, 0);
  return 0;
}

}  // namespace kelvo
