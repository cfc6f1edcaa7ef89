// A stand-in OPOS cash drawer control for the end-to-end tests: an in-process COM server of the
// class {BC85CCEC-95EA-4C99-A109-F3AEE99FCCF5} with the ProgID "OPOS.CashDrawer", whose IDispatch
// knows its members only by name (GetIDsOfNames; any other name is DISP_E_UNKNOWNNAME): the
// methods Open(name), ClaimDevice(timeout), ReleaseDevice, Close and OpenDrawer, the property
// DeviceEnabled (written), and ResultCode and DrawerOpened (read). `regsvr32` registers it for the
// current prefix, in the apartment threading model.
//
// It behaves as a strict device, so that a test tells a program that drives it right from one
// that does not. Each control made has its own device, closed at first:
//   Open(name)            closed: opens (any name), 0; open already: 106 (illegal), nothing changes
//   ClaimDevice(timeout)  open: claims, 0 (also when claimed already); closed: 101; timeout < -1:
//                         106
//   DeviceEnabled         := 1 claimed: 0; open, not claimed: 103. := 0 open: 0 (disables).
//                         closed: 101
//   OpenDrawer            enabled: 0; claimed but disabled: 105; open, not claimed: 103; closed:
//                         101
//   ReleaseDevice         claimed: disables and releases, 0; open, not claimed: 103; closed: 101
//   Close                 open: disables, releases and closes, 0; closed: 101
//   DrawerOpened          enabled: whether the drawer is open (below), as a VT_BOOL; not enabled:
//                         false, since a device keeps it current only while enabled
// Every method answers its result code as a VT_I4 and leaves it in ResultCode, as does writing
// DeviceEnabled; reading a property leaves ResultCode alone. A call that breaks the dispatch rules
// (unknown identifier, wrong flags, wrong number or type of arguments) fails with its HRESULT and
// leaves ResultCode alone.
//
// Every call appends one line, in UTF-8 and ended by LF, to the file named by the environment
// variable KELVO_OPOS_DRAWER_LOG, or else StandInCashDrawer.log beside the library:
//   Open(Kassa) 0             the method, its arguments, the result code
//   ClaimDevice(1000) 0
//   OpenDrawer 0              a method without arguments
//   DeviceEnabled=1 0         writing the property (as 0 or 1), the result code
//   ResultCode 0              reading ResultCode, the value read
//   DrawerOpened 1            reading DrawerOpened while enabled, the value read (1 or 0)
//   DrawerOpened 0 not enabled  reading it while the device is not enabled
//   ClaimDevice 0x8002000E    a call that breaks the dispatch rules: its HRESULT in hex
//   #99 0x80020003            an unknown dispatch identifier
//
// With KELVO_OPOS_DRAWER_CLAIMED set, the device is claimed by another program: ClaimDevice of an
// open device answers 102 (OPOS_E_CLAIMED) and claims nothing.
// With KELVO_OPOS_DRAWER_FAULT set, OpenDrawer logs "OpenDrawer fault" and then writes through a
// null pointer, as a faulty vendor control might.
// The drawer is open while the file named by KELVO_OPOS_DRAWER_STATE holds "open" (a test writes
// it while the program runs; read at each reading of DrawerOpened); closed otherwise, and when
// the variable or the file is missing.

#include <olectl.h>

#include "tests/e2e/StandInControl.h"
#include "tests/e2e/StandInOposDevice.h"

namespace {

using stand_in::Call;
using stand_in::kErrorIllegal;
using stand_in::kSuccess;
using stand_in::Member;

// {BC85CCEC-95EA-4C99-A109-F3AEE99FCCF5}
constexpr CLSID kClassId = {
    0xBC85CCEC, 0x95EA, 0x4C99, {0xA1, 0x09, 0xF3, 0xAE, 0xE9, 0x9F, 0xCC, 0xF5}};
constexpr wchar_t kClassIdText[] = L"{BC85CCEC-95EA-4C99-A109-F3AEE99FCCF5}";
constexpr wchar_t kProgId[] = L"OPOS.CashDrawer";
constexpr wchar_t kDescription[] = L"Kelvo stand-in OPOS cash drawer";

constexpr stand_in::CallLog Log{L"KELVO_OPOS_DRAWER_LOG", L"StandInCashDrawer.log"};

// The identifiers are the stand-in's own: a program that does not ask for them by name calls
// nothing.
enum MemberId : DISPID {
  kOpen = 11,
  kClose,
  kClaimDevice,
  kReleaseDevice,
  kOpenDrawer,
  kDeviceEnabled = 31,
  kResultCode,
  kDrawerOpened,
};

constexpr Member kMembers[] = {
    {kOpen, L"Open", DISPATCH_METHOD, "T"},
    {kClose, L"Close", DISPATCH_METHOD, ""},
    {kClaimDevice, L"ClaimDevice", DISPATCH_METHOD, "I"},
    {kReleaseDevice, L"ReleaseDevice", DISPATCH_METHOD, ""},
    {kOpenDrawer, L"OpenDrawer", DISPATCH_METHOD, ""},
    {kDeviceEnabled, L"DeviceEnabled", DISPATCH_PROPERTYPUT, "B"},
    {kResultCode, L"ResultCode", DISPATCH_PROPERTYGET, ""},
    {kDrawerOpened, L"DrawerOpened", DISPATCH_PROPERTYGET, ""},
};

// Whether the file named by KELVO_OPOS_DRAWER_STATE holds "open", as its first word.
bool DrawerOpenNow() {
  const std::wstring path = stand_in::EnvironmentText(L"KELVO_OPOS_DRAWER_STATE");
  if (path.empty()) return false;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return false;
  char text[8] = {};
  const size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  const std::string_view word(text, length);
  return word.substr(0, word.find_first_of(" \t\r\n")) == "open";
}

class CashDrawer final : public stand_in::DispatchBase {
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
      if (id == kOpenDrawer && stand_in::EnvironmentSet(L"KELVO_OPOS_DRAWER_FAULT")) {
        Log(L"OpenDrawer fault");
        stand_in::Fault();
      }
      if (id == kDrawerOpened) return ReadDrawerOpened(result);

      const int32_t code = id == kResultCode ? resultCode_ : Run(id, call);
      if (id != kResultCode) resultCode_ = code;
      Log(member->name + call.shown + L" " + std::to_wstring(code));
      stand_in::AnswerCode(*member, code, result);
      return S_OK;
    });
  }

 private:
  HRESULT ReadDrawerOpened(VARIANT* result) {
    const bool enabled = device_.Refused() == kSuccess;
    const bool open = enabled && DrawerOpenNow();
    Log(std::wstring(L"DrawerOpened ") + (open ? L"1" : L"0") + (enabled ? L"" : L" not enabled"));
    if (result != nullptr) {
      VariantInit(result);
      result->vt = VT_BOOL;
      result->boolVal = open ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
  }

  int32_t Run(DISPID id, const Call& call) {
    switch (id) {
      case kOpen:
        return device_.Open();
      case kClose:
        return device_.Close();
      case kClaimDevice:
        return device_.Claim(call.numbers[0]);
      case kReleaseDevice:
        return device_.Release();
      case kOpenDrawer:
        return device_.Refused();  // the drawer opens whenever the device lets it
      case kDeviceEnabled:
        return device_.SetDeviceEnabled(call.numbers[0] != 0);
    }
    return kErrorIllegal;
  }

  stand_in::OposDevice device_{L"KELVO_OPOS_DRAWER_CLAIMED"};
  int32_t resultCode_ = kSuccess;
};

stand_in::Factory<CashDrawer> g_factory;

std::wstring ClassKey() { return std::wstring(L"CLSID\\") + kClassIdText; }

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) stand_in::g_module = instance;
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return stand_in::ClassObject(g_factory, kClassId, clsid, iid, object);
}

STDAPI DllCanUnloadNow() { return stand_in::g_serverUsers == 0 ? S_OK : S_FALSE; }

// HKCR\OPOS.CashDrawer\CLSID names the class; the class names its ProgID and its library.
STDAPI DllRegisterServer() {
  return stand_in::Guarded([]() -> HRESULT {
    using stand_in::RegistryKey;
    const std::wstring path = stand_in::ModulePath(stand_in::g_module);
    const std::wstring progIdKey = kProgId;
    RegistryKey name(progIdKey);
    RegistryKey nameClass(progIdKey + L"\\CLSID");
    RegistryKey classKey(ClassKey());
    RegistryKey classProgId(ClassKey() + L"\\ProgID");
    RegistryKey server(ClassKey() + L"\\InprocServer32");
    const bool written = !path.empty() && name.SetText(nullptr, kDescription) &&
                         nameClass.SetText(nullptr, kClassIdText) &&
                         classKey.SetText(nullptr, kDescription) &&
                         classProgId.SetText(nullptr, kProgId) && server.SetText(nullptr, path) &&
                         server.SetText(L"ThreadingModel", L"Apartment");
    return written ? S_OK : SELFREG_E_CLASS;
  });
}

// The ProgID is removed only while it still names this class: another control may have taken it.
STDAPI DllUnregisterServer() {
  return stand_in::Guarded([]() -> HRESULT {
    const std::wstring progIdKey = kProgId;
    bool removed = stand_in::DeleteClassesKey(ClassKey());
    if (stand_in::ClassesKeyText(progIdKey + L"\\CLSID") == kClassIdText) {
      removed = stand_in::DeleteClassesKey(progIdKey) && removed;
    }
    return removed ? S_OK : SELFREG_E_CLASS;
  });
}
