#include "platform/win32/ConfirmationBox.h"

#include <cstdint>
#include <vector>

#include "platform/win32/CodePage.h"

namespace kelvo {

namespace {

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;
constexpr int kIconId = 100;
constexpr int kTextId = 101;

// A dialog template built in memory: the header, then each control, every part aligned as the
// system reads them.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short width, short height, const std::wstring& title, WORD pointSize,
                 const std::wstring& font) {
    Dword(style);
    Dword(0);  // extended style
    countAt_ = words_.size();
    Word(0);  // number of controls, counted as they are added
    Word(0);  // x, y: centred by DS_CENTER
    Word(0);
    Word(static_cast<WORD>(width));
    Word(static_cast<WORD>(height));
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Text(title);
    Word(pointSize);
    Text(font);
  }

  void Control(DWORD style, short x, short y, short width, short height, WORD id, WORD windowClass,
               const std::wstring& text) {
    if (words_.size() % 2 != 0) Word(0);  // each control starts on a DWORD
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (short value : {x, y, width, height}) Word(static_cast<WORD>(value));
    Word(id);
    Word(0xFFFF);
    Word(windowClass);
    Text(text);
    Word(0);  // no creation data
    ++words_[countAt_];
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Word(WORD value) { words_.push_back(value); }
  void Dword(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const std::wstring& text) {
    for (wchar_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }

  std::vector<WORD> words_;  // WORD-aligned, and the vector's storage is DWORD-aligned
  size_t countAt_ = 0;
};

// The dialog's result: never 0 or -1, which are the system's own for a box that was not shown.
INT_PTR ResultOf(Dialogs::Answer answer) { return static_cast<INT_PTR>(answer) + 1; }

INT_PTR CALLBACK ConfirmationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                          reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);
      return TRUE;  // the focus goes to the first button, "&Ja"
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES:
          EndDialog(dialog, ResultOf(Dialogs::Answer::kYes));
          return TRUE;
        case IDNO:
        case IDCANCEL:  // Escape
          EndDialog(dialog, ResultOf(Dialogs::Answer::kNo));
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:  // the close button: not the same as Escape, which comes as IDCANCEL
      EndDialog(dialog, ResultOf(Dialogs::Answer::kDismissed));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

Dialogs::Answer ShowConfirmationBox(HWND owner, const std::string& text) {
  DialogTemplate box(DS_MODALFRAME | DS_SETFONT | DS_CENTER | DS_SETFOREGROUND | WS_POPUP |
                         WS_CAPTION | WS_SYSMENU,
                     196, 62, L"Bekr\u00e4fta", 8, L"MS Shell Dlg");
  box.Control(SS_ICON, 10, 10, 21, 20, kIconId, kStaticClass, L"");
  box.Control(SS_LEFT | SS_NOPREFIX, 40, 16, 148, 10, kTextId, kStaticClass, WideFrom1252(text));
  box.Control(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 46, 40, 50, 14, IDYES, kButtonClass,
              L"&Ja");
  box.Control(BS_PUSHBUTTON | WS_TABSTOP, 102, 40, 50, 14, IDNO, kButtonClass, L"&Nej");
  const INT_PTR answer =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.Get(), owner, &ConfirmationProc, 0);
  // A box that could not be shown asks nothing: the program goes on as if declined.
  if (answer <= 0) return Dialogs::Answer::kNo;
  return static_cast<Dialogs::Answer>(answer - 1);
}

}  // namespace kelvo
