// What the stand-in OPOS controls of the end-to-end tests share: an in-process COM server whose
// IDispatch answers a fixed table of members, a log of one line per call, the class factory and
// the registry keys that `regsvr32` writes. Each control is its own library; each library has its
// own copy of what is here.
#pragma once

#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stand_in {

// Live controls, references to the class factory and server locks: the library stays loaded while
// any exists.
inline std::atomic<long> g_serverUsers{0};

// The library itself, which its DllMain records.
inline HMODULE g_module = nullptr;

// Runs a COM method's body: no C++ exception leaves it.
template <class Body>
HRESULT Guarded(Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

inline std::wstring ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

// The value of an environment variable; empty when it is unset or empty.
inline std::wstring EnvironmentText(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size <= 1) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  return length > 0 && length < size ? value.substr(0, length) : std::wstring();
}

// Whether an environment variable is set, to anything.
inline bool EnvironmentSet(const wchar_t* name) {
  return GetEnvironmentVariableW(name, nullptr, 0) > 0;
}

// A number of milliseconds in an environment variable, as the tests set them to slow a call down;
// 0 when it is unset, negative or not a number.
inline DWORD EnvironmentMs(const wchar_t* name) {
  const int value = _wtoi(EnvironmentText(name).c_str());
  return value > 0 ? static_cast<DWORD>(value) : 0;
}

// Holds the call the given milliseconds, as a slow device behind its service object does.
inline void HoldCall(DWORD milliseconds) {
  if (milliseconds > 0) Sleep(milliseconds);
}

// The log's path: the file named by the environment variable, or else the file name given beside
// the library.
inline std::wstring LogPath(HMODULE module, const wchar_t* variable, const wchar_t* fileName) {
  if (std::wstring path = EnvironmentText(variable); !path.empty()) return path;
  const std::wstring library = ModulePath(module);
  return library.substr(0, library.find_last_of(L'\\') + 1) + fileName;
}

inline std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

// Appends the line, in UTF-8 and ended by LF, opening and closing the file each time so that a
// test may read it meanwhile. A line of the log never fails the call it records.
inline void AppendLine(const std::wstring& path, std::wstring_view line) noexcept {
  try {
    const std::string bytes = Utf8(line) + "\n";
    if (FILE* log = _wfopen(path.c_str(), L"ab")) {
      std::fwrite(bytes.data(), 1, bytes.size(), log);
      std::fclose(log);
    }
  } catch (...) {
  }
}

// A control's log of its calls: the file named by the environment variable, or else the file
// name given beside the library (g_module). Each call appends a line with AppendLine.
struct CallLog {
  const wchar_t* variable;
  const wchar_t* fileName;

  void operator()(std::wstring_view line) const noexcept {
    try {
      AppendLine(LogPath(g_module, variable, fileName), line);
    } catch (...) {
    }
  }
};

// A text as the log shows it: one line, whatever it holds. A control character is written \xHH
// and a backslash \\.
inline std::wstring Escaped(std::wstring_view text) {
  std::wstring shown;
  for (const wchar_t c : text) {
    if (c == L'\\') {
      shown += L"\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      shown += {L'\\', L'x', L"0123456789ABCDEF"[c >> 4], L"0123456789ABCDEF"[c & 0xF]};
    } else {
      shown += c;
    }
  }
  return shown;
}

inline std::wstring Hex(HRESULT result) {
  wchar_t text[16];
  std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// Writes through a null pointer, as faulty vendor code might.
[[noreturn]] inline void Fault() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 0;
  std::abort();
}

class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&value_); }
  ~ScopedVariant() { VariantClear(&value_); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  VARIANT* Get() { return &value_; }

 private:
  VARIANT value_;
};

// A member of a control's dispatch interface.
struct Member {
  DISPID id;
  const wchar_t* name;
  WORD kind;              // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
  const char* signature;  // a letter per argument: I a 32-bit integer, T a text, B a Boolean
};

inline const Member* MemberById(std::span<const Member> members, DISPID id) {
  for (const Member& member : members) {
    if (member.id == id) return &member;
  }
  return nullptr;
}

// Names compare without regard to case, as Automation's do.
inline const Member* MemberByName(std::span<const Member> members, const wchar_t* name) {
  for (const Member& member : members) {
    if (CompareStringOrdinal(member.name, -1, name, -1, TRUE) == CSTR_EQUAL) return &member;
  }
  return nullptr;
}

// IDispatch::GetIDsOfNames over a member table: the first name is the member's; the others would
// name its arguments, which have no names. DISP_E_UNKNOWNNAME when any name is unknown.
inline HRESULT IdsOfNames(std::span<const Member> members, REFIID iid, LPOLESTR* names, UINT count,
                          DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (names == nullptr || ids == nullptr) return E_POINTER;
  HRESULT result = S_OK;
  for (UINT i = 0; i < count; ++i) {
    const Member* member = i == 0 ? MemberByName(members, names[0]) : nullptr;
    ids[i] = member != nullptr ? member->id : DISPID_UNKNOWN;
    if (member == nullptr) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

// The arguments of one call, in the member's order, and how the log shows them.
struct Call {
  std::vector<int32_t> numbers;  // the integers and Booleans
  std::wstring text;             // the text argument, if the member has one
  std::wstring shown;            // "(0,7,Kelvo,0)", "=1" or nothing
};

// Checks a call against the member's kind and signature and reads its arguments; the dispatch
// error when they do not fit.
inline HRESULT ReadCall(const Member& member, WORD flags, const DISPPARAMS& parameters, Call& call,
                        UINT* argumentError) {
  if ((flags & member.kind) == 0) return DISP_E_MEMBERNOTFOUND;
  const bool put = member.kind == DISPATCH_PROPERTYPUT;
  if (put &&
      (parameters.cNamedArgs != 1 || parameters.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)) {
    return DISP_E_PARAMNOTFOUND;
  }
  if (!put && parameters.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  const UINT count = static_cast<UINT>(std::strlen(member.signature));
  if (parameters.cArgs != count) return DISP_E_BADPARAMCOUNT;

  for (UINT i = 0; i < count; ++i) {
    const UINT position = count - 1 - i;  // IDispatch passes the arguments last first
    const char type = member.signature[i];
    ScopedVariant value;
    if (FAILED(VariantChangeType(value.Get(), &parameters.rgvarg[position], 0,
                                 type == 'T'   ? VT_BSTR
                                 : type == 'B' ? VT_BOOL
                                               : VT_I4))) {
      if (argumentError != nullptr) *argumentError = position;
      return DISP_E_TYPEMISMATCH;
    }
    call.shown += i == 0 ? (put ? L"=" : L"(") : L",";
    if (type == 'T') {
      call.text.assign(value.Get()->bstrVal, SysStringLen(value.Get()->bstrVal));
      call.shown += Escaped(call.text);
    } else {
      const int32_t number = type == 'B' ? (value.Get()->boolVal != VARIANT_FALSE ? 1 : 0)
                                         : static_cast<int32_t>(value.Get()->lVal);
      call.numbers.push_back(number);
      call.shown += std::to_wstring(number);
    }
  }
  if (!put && count > 0) call.shown += L")";
  return S_OK;
}

// The start of every IDispatch::Invoke: finds the member and reads the call's arguments. A call
// that breaks the dispatch rules is logged with its HRESULT, which is then Invoke's answer;
// S_OK with the member found and the call read.
inline HRESULT AcceptCall(std::span<const Member> members, DISPID id, REFIID iid, WORD flags,
                          const DISPPARAMS* parameters, UINT* argumentError, const CallLog& log,
                          const Member*& member, Call& call) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (parameters == nullptr) return E_POINTER;
  member = MemberById(members, id);
  if (member == nullptr) {
    log(L"#" + std::to_wstring(id) + L" " + Hex(DISP_E_MEMBERNOTFOUND));
    return DISP_E_MEMBERNOTFOUND;
  }
  const HRESULT accepted = ReadCall(*member, flags, *parameters, call, argumentError);
  if (FAILED(accepted)) log(member->name + (L" " + Hex(accepted)));
  return accepted;
}

// A method's or a property reading's answer: the result code as a VT_I4.
inline void AnswerCode(const Member& member, int32_t code, VARIANT* result) {
  if (result == nullptr || member.kind == DISPATCH_PROPERTYPUT) return;
  VariantInit(result);
  result->vt = VT_I4;
  result->lVal = code;
}

// The part of IUnknown and IDispatch that is the same for every control: references (the library
// stays loaded while a control lives) and no type information.
class DispatchBase : public IDispatch {
 public:
  DispatchBase() { ++g_serverUsers; }
  virtual ~DispatchBase() { --g_serverUsers; }
  DispatchBase(const DispatchBase&) = delete;
  DispatchBase& operator=(const DispatchBase&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return DISP_E_BADINDEX;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// The class's single factory, making a Control (a DispatchBase) per instance; the library counts
// its references.
template <class Control>
class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++g_serverUsers); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--g_serverUsers); }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return Guarded([&]() -> HRESULT {
      Control* control = new Control;
      const HRESULT result = control->QueryInterface(iid, object);
      control->Release();
      return result;
    });
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      ++g_serverUsers;
    } else {
      --g_serverUsers;
    }
    return S_OK;
  }
};

// DllGetClassObject of a library with one class.
inline HRESULT ClassObject(IClassFactory& factory, REFCLSID served, REFCLSID clsid, REFIID iid,
                           void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != served) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, object);
}

// A key under HKEY_CLASSES_ROOT, made if missing, for writing.
class RegistryKey {
 public:
  explicit RegistryKey(const std::wstring& path) {
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // name: nullptr for the key's default value.
  bool SetText(const wchar_t* name, const std::wstring& value) {
    return key_ != nullptr &&
           RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
  }

 private:
  HKEY key_ = nullptr;
};

// Removes a key of HKEY_CLASSES_ROOT with everything under it; true also when there was none.
inline bool DeleteClassesKey(const std::wstring& path) {
  const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// The default value of a key of HKEY_CLASSES_ROOT; empty when there is none.
inline std::wstring ClassesKeyText(const std::wstring& path) {
  wchar_t value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  return value;
}

}  // namespace stand_in
