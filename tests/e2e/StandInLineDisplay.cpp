// A stand-in OPOS line display control for the end-to-end tests: an in-process COM server of the
// class {49EDDE15-DE45-11D5-858D-006008C9A3C7} whose IDispatch answers the operations by the
// dispatch identifiers the program uses (Open 44, Close 45, Claim 53, Release 54, ClearText 56,
// CreateWindow 57, DestroyWindow 58, DisplayText 59, DisplayTextAt 60, ScrollText 61) and the
// properties ResultCode (read), DeviceEnabled, MarqueeType, MarqueeFormat, MarqueeUnitWait and
// MarqueeRepeatWait (written) by name. `regsvr32` registers it for the current prefix.
//
// It behaves as a strict device of two rows of 20 characters, so that a test tells a program that
// drives it right from one that does not. Each control made has its own device, closed at first:
//   Open(name)      closed: opens (any name), 0; open already: 106 (illegal), nothing changes
//   Claim(timeout)  open: claims, 0 (also when claimed already); closed: 101; timeout < -1: 106
//   DeviceEnabled   := 1 claimed: 0; open, not claimed: 103. := 0 open: 0 (disables). closed: 101
//   Release         claimed: releases and disables, 0; open, not claimed: 103; closed: 101
//   Close           open: releases, disables, destroys the window, 0; closed: 101
//   Marquee...      open: 0; closed: 101; a value outside the property's range: 106
//   text operations (ClearText, DisplayText, DisplayTextAt, CreateWindow, DestroyWindow,
//                   ScrollText) need the device enabled: closed 101, open but not claimed 103,
//                   claimed but disabled 105. Then, as a device with room for one window:
//                   CreateWindow whose viewport leaves the two rows, whose window is smaller than
//                   its viewport or larger than 65536 characters, or while a window exists: 106;
//                   DestroyWindow without a window: 106; DisplayTextAt outside the current
//                   window: 106; an attribute other than 0-3 or a scroll direction other than 1-4:
//                   106. Anything else: 0.
// Every operation answers its result code as a VT_I4 and leaves it in ResultCode, as does every
// property setting. A call that breaks the dispatch rules (unknown identifier, wrong flags, wrong
// number or type of arguments) fails with its HRESULT and leaves ResultCode alone.
//
// The device keeps the text of the current window (the two rows, or the created window) and its
// cursor: DisplayTextAt writes at its row and column, DisplayText at the cursor, each moving the
// cursor past the text and cutting off what passes the window's right edge; ClearText blanks the
// window and puts the cursor home. A created window shows its top left corner through its viewport
// over the rows; marquees and ScrollText move nothing.
//
// Every call appends one line, in UTF-8 and ended by LF, to the file named by the environment
// variable KELVO_OPOS_LOG, or else StandInLineDisplay.log beside the library (opened and closed for
// each line, so a test may read it meanwhile):
//   Open(Kelvo OPOS) 0             the operation, its arguments in the call's order, result code
//   Claim(1000) 0
//   Close 0                        an operation without arguments
//   DeviceEnabled=1 0              a property setting (Booleans as 0 and 1), result code
//   ResultCode 0                   a reading of ResultCode, the value read
//   DisplayTextAt(0,7,Kelvo,0) 0 |       Kelvo        |                    |
//   ClearText 101                  ClearText, DisplayText and DisplayTextAt that answer 0 add the
//                                  two rows shown after the call, each between bars
//   DisplayText 0x8002000E         a call that breaks the dispatch rules: its HRESULT in hex
//   #99 0x80020003                 an unknown dispatch identifier
// Texts are the characters received (the program sends one per byte of its ANSI code page); a
// control character is written \xHH and a backslash \\.
//
// With KELVO_OPOS_FAULT set, a call whose text contains its value is logged with "fault" in place
// of its result and then writes through a null pointer, as a faulty vendor control might.
// With KELVO_OPOS_CLAIMED set, the device is claimed by another program: Claim answers 102
// (OPOS_E_CLAIMED) and claims nothing.
// With KELVO_OPOS_SLOW_MS set to a number, every DisplayTextAt takes that many milliseconds before
// it answers, as a slow device behind its service object does.
// With KELVO_OPOS_CLAIM_MS set to a number, every Claim takes that many milliseconds before it
// answers: with KELVO_OPOS_CLAIMED too, a service object that waits out its time-out before it
// refuses.
// With KELVO_OPOS_TEXT_CALL_MS set to a number, every text call (ClearText, DisplayText and
// DisplayTextAt, the last on top of KELVO_OPOS_SLOW_MS) takes that many milliseconds before it
// answers, as a service object on a slow USB link does.
// With KELVO_OPOS_HANG set, a DisplayText or DisplayTextAt whose text contains its value is logged
// with "hang" in place of its result and then never returns, as a vendor driver that hangs.
// Each of these variables is read at the call.

#include <olectl.h>

#include <algorithm>
#include <optional>

#include "tests/e2e/StandInControl.h"
#include "tests/e2e/StandInOposDevice.h"

// <windows.h> makes these operation names macros.
#undef CreateWindow
#undef DestroyWindow

namespace {

using stand_in::Call;
using stand_in::Escaped;
using stand_in::kErrorIllegal;
using stand_in::kSuccess;
using stand_in::Member;

// {49EDDE15-DE45-11D5-858D-006008C9A3C7}
constexpr CLSID kClassId = {
    0x49EDDE15, 0xDE45, 0x11D5, {0x85, 0x8D, 0x00, 0x60, 0x08, 0xC9, 0xA3, 0xC7}};
constexpr wchar_t kClassKey[] = L"CLSID\\{49EDDE15-DE45-11D5-858D-006008C9A3C7}";
constexpr wchar_t kServerKey[] = L"CLSID\\{49EDDE15-DE45-11D5-858D-006008C9A3C7}\\InprocServer32";

constexpr int32_t kRows = 2;
constexpr int32_t kColumns = 20;
constexpr int32_t kMaxWindowCharacters = 65536;

// ---- The log ----

// The text of KELVO_OPOS_FAULT: a text operation whose text contains it faults, as a faulty vendor
// control might. Empty: none does.
std::wstring FaultText() { return stand_in::EnvironmentText(L"KELVO_OPOS_FAULT"); }

// The text of KELVO_OPOS_HANG: a DisplayText or DisplayTextAt whose text contains it never
// returns. Empty: none hangs.
std::wstring HangText() { return stand_in::EnvironmentText(L"KELVO_OPOS_HANG"); }

// How long each DisplayTextAt, each Claim and each text call takes; 0 when unset.
DWORD SlowMs() { return stand_in::EnvironmentMs(L"KELVO_OPOS_SLOW_MS"); }
DWORD ClaimMs() { return stand_in::EnvironmentMs(L"KELVO_OPOS_CLAIM_MS"); }
DWORD TextCallMs() { return stand_in::EnvironmentMs(L"KELVO_OPOS_TEXT_CALL_MS"); }

constexpr stand_in::CallLog Log{L"KELVO_OPOS_LOG", L"StandInLineDisplay.log"};

// ---- The device ----

// A window of text: the device's two rows, or a window the program created with its viewport.
struct Window {
  Window(int32_t height, int32_t width)
      : text(static_cast<size_t>(height), std::wstring(static_cast<size_t>(width), L' ')) {}

  int32_t Height() const { return static_cast<int32_t>(text.size()); }
  int32_t Width() const { return static_cast<int32_t>(text[0].size()); }

  void Clear() {
    for (std::wstring& row : text) row.assign(row.size(), L' ');
    cursorRow = 0;
    cursorColumn = 0;
  }

  // Writes from row, column (both inside the window), cutting off at the right edge; the cursor
  // follows the text.
  void Write(int32_t row, int32_t column, std::wstring_view characters) {
    std::wstring& line = text[static_cast<size_t>(row)];
    const size_t fits = std::min(characters.size(), line.size() - static_cast<size_t>(column));
    line.replace(static_cast<size_t>(column), fits, characters.substr(0, fits));
    cursorRow = row;
    cursorColumn = column + static_cast<int32_t>(fits);
  }

  std::vector<std::wstring> text;
  int32_t cursorRow = 0, cursorColumn = 0;
  int32_t viewportRow = 0, viewportColumn = 0, viewportHeight = 0, viewportWidth = 0;
};

// The OPOS device with the display's text model. Its Close also destroys the created window.
class Device : public stand_in::OposDevice {
 public:
  Device() : OposDevice(L"KELVO_OPOS_CLAIMED") {}

  int32_t Close() {
    const int32_t code = OposDevice::Close();
    if (code == kSuccess) created_.reset();
    return code;
  }

  int32_t SetMarqueeProperty(int32_t value, int32_t lowest, int32_t highest) const {
    if (!IsOpen()) return stand_in::kErrorClosed;
    return value < lowest || value > highest ? kErrorIllegal : kSuccess;
  }

  int32_t ClearText() {
    if (const int32_t refused = Refused()) return refused;
    Current().Clear();
    return kSuccess;
  }

  int32_t CreateWindow(int32_t viewportRow, int32_t viewportColumn, int32_t viewportHeight,
                       int32_t viewportWidth, int32_t windowHeight, int32_t windowWidth) {
    if (const int32_t refused = Refused()) return refused;
    const bool viewportFits = viewportRow >= 0 && viewportColumn >= 0 && viewportHeight >= 1 &&
                              viewportWidth >= 1 && viewportHeight <= kRows - viewportRow &&
                              viewportWidth <= kColumns - viewportColumn;
    if (created_ || !viewportFits || windowHeight < viewportHeight || windowWidth < viewportWidth ||
        windowWidth > kMaxWindowCharacters / windowHeight) {
      return kErrorIllegal;
    }
    created_.emplace(windowHeight, windowWidth);
    created_->viewportRow = viewportRow;
    created_->viewportColumn = viewportColumn;
    created_->viewportHeight = viewportHeight;
    created_->viewportWidth = viewportWidth;
    return kSuccess;
  }

  int32_t DestroyWindow() {
    if (const int32_t refused = Refused()) return refused;
    if (!created_) return kErrorIllegal;
    created_.reset();
    return kSuccess;
  }

  int32_t DisplayText(std::wstring_view text, int32_t attribute) {
    if (const int32_t refused = Refused()) return refused;
    if (!IsAttribute(attribute)) return kErrorIllegal;
    Window& window = Current();
    window.Write(window.cursorRow, window.cursorColumn, text);
    return kSuccess;
  }

  int32_t DisplayTextAt(int32_t row, int32_t column, std::wstring_view text, int32_t attribute) {
    if (const int32_t refused = Refused()) return refused;
    Window& window = Current();
    if (!IsAttribute(attribute) || row < 0 || row >= window.Height() || column < 0 ||
        column >= window.Width()) {
      return kErrorIllegal;
    }
    window.Write(row, column, text);
    return kSuccess;
  }

  int32_t ScrollText(int32_t direction, int32_t /*units*/) {
    if (const int32_t refused = Refused()) return refused;
    return direction >= 1 && direction <= 4 ? kSuccess : kErrorIllegal;  // up, down, left, right
  }

  // "|row 1|row 2|": what the display shows.
  std::wstring Shown() const {
    std::vector<std::wstring> rows = rows_.text;
    if (created_) {
      for (int32_t r = 0; r < created_->viewportHeight; ++r) {
        rows[static_cast<size_t>(created_->viewportRow + r)].replace(
            static_cast<size_t>(created_->viewportColumn),
            static_cast<size_t>(created_->viewportWidth), created_->text[static_cast<size_t>(r)], 0,
            static_cast<size_t>(created_->viewportWidth));
      }
    }
    std::wstring shown = L"|";
    for (const std::wstring& row : rows) shown += Escaped(row) + L"|";
    return shown;
  }

 private:
  static bool IsAttribute(int32_t attribute) { return attribute >= 0 && attribute <= 3; }

  Window& Current() { return created_ ? *created_ : rows_; }

  Window rows_{kRows, kColumns};
  std::optional<Window> created_;
};

// ---- The control ----

enum MemberId : DISPID {
  kOpen = 44,
  kClose = 45,
  kClaim = 53,
  kRelease = 54,
  kClearText = 56,
  kCreateWindow = 57,
  kDestroyWindow = 58,
  kDisplayText = 59,
  kDisplayTextAt = 60,
  kScrollText = 61,
  kResultCode = 1001,
  kDeviceEnabled,
  kMarqueeType,
  kMarqueeFormat,
  kMarqueeUnitWait,
  kMarqueeRepeatWait,
};

constexpr Member kMembers[] = {
    {kOpen, L"Open", DISPATCH_METHOD, "T"},
    {kClose, L"Close", DISPATCH_METHOD, ""},
    {kClaim, L"Claim", DISPATCH_METHOD, "I"},
    {kRelease, L"Release", DISPATCH_METHOD, ""},
    {kClearText, L"ClearText", DISPATCH_METHOD, ""},
    {kCreateWindow, L"CreateWindow", DISPATCH_METHOD, "IIIIII"},
    {kDestroyWindow, L"DestroyWindow", DISPATCH_METHOD, ""},
    {kDisplayText, L"DisplayText", DISPATCH_METHOD, "TI"},
    {kDisplayTextAt, L"DisplayTextAt", DISPATCH_METHOD, "IITI"},
    {kScrollText, L"ScrollText", DISPATCH_METHOD, "II"},
    {kResultCode, L"ResultCode", DISPATCH_PROPERTYGET, ""},
    {kDeviceEnabled, L"DeviceEnabled", DISPATCH_PROPERTYPUT, "B"},
    {kMarqueeType, L"MarqueeType", DISPATCH_PROPERTYPUT, "I"},
    {kMarqueeFormat, L"MarqueeFormat", DISPATCH_PROPERTYPUT, "I"},
    {kMarqueeUnitWait, L"MarqueeUnitWait", DISPATCH_PROPERTYPUT, "I"},
    {kMarqueeRepeatWait, L"MarqueeRepeatWait", DISPATCH_PROPERTYPUT, "I"},
};

class LineDisplay final : public stand_in::DispatchBase {
 public:
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    return stand_in::IdsOfNames(kMembers, iid, names, count, ids);
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT* argumentError) override {
    return stand_in::Guarded([&]() -> HRESULT {
      const Member* member = nullptr;
      Call call;
      if (const HRESULT accepted = stand_in::AcceptCall(kMembers, id, iid, flags, parameters,
                                                        argumentError, Log, member, call);
          FAILED(accepted)) {
        return accepted;
      }

      if (const std::wstring fault = FaultText();
          !fault.empty() && call.text.find(fault) != std::wstring::npos) {
        Log(member->name + call.shown + L" fault");
        stand_in::Fault();
      }
      if (const std::wstring hang = HangText(); (id == kDisplayText || id == kDisplayTextAt) &&
                                                !hang.empty() &&
                                                call.text.find(hang) != std::wstring::npos) {
        Log(member->name + call.shown + L" hang");
        for (;;) Sleep(INFINITE);
      }
      const int32_t code = id == kResultCode ? resultCode_ : Run(id, call);
      std::wstring line = member->name + call.shown + L" " + std::to_wstring(code);
      if (id == kResultCode) {
        Log(line);
      } else {
        resultCode_ = code;
        const bool writesText = id == kClearText || id == kDisplayText || id == kDisplayTextAt;
        if (writesText && code == kSuccess) line += L" " + device_.Shown();
        Log(line);
      }
      stand_in::AnswerCode(*member, code, result);
      return S_OK;
    });
  }

 private:
  int32_t Run(DISPID id, const Call& call) {
    const std::vector<int32_t>& n = call.numbers;
    switch (id) {
      case kOpen:
        return device_.Open();
      case kClose:
        return device_.Close();
      case kClaim:
        stand_in::HoldCall(ClaimMs());
        return device_.Claim(n[0]);
      case kRelease:
        return device_.Release();
      case kClearText:
        stand_in::HoldCall(TextCallMs());
        return device_.ClearText();
      case kCreateWindow:
        return device_.CreateWindow(n[0], n[1], n[2], n[3], n[4], n[5]);
      case kDestroyWindow:
        return device_.DestroyWindow();
      case kDisplayText:
        stand_in::HoldCall(TextCallMs());
        return device_.DisplayText(call.text, n[0]);
      case kDisplayTextAt:
        stand_in::HoldCall(SlowMs());
        stand_in::HoldCall(TextCallMs());
        return device_.DisplayTextAt(n[0], n[1], call.text, n[2]);
      case kScrollText:
        return device_.ScrollText(n[0], n[1]);
      case kDeviceEnabled:
        return device_.SetDeviceEnabled(n[0] != 0);
      case kMarqueeType:
        return device_.SetMarqueeProperty(n[0], 0, 5);  // none, up, down, left, right, init
      case kMarqueeFormat:
        return device_.SetMarqueeProperty(n[0], 0, 1);  // walk, place
      case kMarqueeUnitWait:
      case kMarqueeRepeatWait:
        return device_.SetMarqueeProperty(n[0], 0, INT32_MAX);
    }
    return kErrorIllegal;
  }

  Device device_;
  int32_t resultCode_ = kSuccess;
};

stand_in::Factory<LineDisplay> g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) stand_in::g_module = instance;
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return stand_in::ClassObject(g_factory, kClassId, clsid, iid, object);
}

STDAPI DllCanUnloadNow() { return stand_in::g_serverUsers == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
  return stand_in::Guarded([]() -> HRESULT {
    using stand_in::RegistryKey;
    const std::wstring path = stand_in::ModulePath(stand_in::g_module);
    RegistryKey classKey(kClassKey);
    RegistryKey serverKey(kServerKey);
    const bool written =
        !path.empty() && classKey.SetText(nullptr, L"Kelvo stand-in OPOS line display") &&
        serverKey.SetText(nullptr, path) && serverKey.SetText(L"ThreadingModel", L"Apartment");
    return written ? S_OK : SELFREG_E_CLASS;
  });
}

STDAPI DllUnregisterServer() {
  return stand_in::DeleteClassesKey(kClassKey) ? S_OK : SELFREG_E_CLASS;
}
