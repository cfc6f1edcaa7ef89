#include "platform/win32/OleLineDisplay.h"

#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/VendorCall.h"

namespace kelvo {

// A control class: its class identifier and the dispatch identifiers of its operations.
struct OleControlClass {
  CLSID clsid;
  DISPID open, close, claim, release, clearText, createWindow, destroyWindow, displayText,
      displayTextAt, scrollText;
};

namespace {

// {49EDDE15-DE45-11D5-858D-006008C9A3C7}
constexpr OleControlClass kOposDeviceClass = {
    .clsid = {0x49EDDE15, 0xDE45, 0x11D5, {0x85, 0x8D, 0x00, 0x60, 0x08, 0xC9, 0xA3, 0xC7}},
    .open = 44,
    .close = 45,
    .claim = 53,
    .release = 54,
    .clearText = 56,
    .createWindow = 57,
    .destroyWindow = 58,
    .displayText = 59,
    .displayTextAt = 60,
    .scrollText = 61};

// {D3AC4640-297C-11CF-BD98-444553540000}
constexpr OleControlClass kSharpTerminalClass = {
    .clsid = {0xD3AC4640, 0x297C, 0x11CF, {0xBD, 0x98, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}},
    .open = 43,
    .close = 41,
    .claim = 1200,
    .release = 1201,
    .clearText = 52,
    .createWindow = 55,
    .destroyWindow = 56,
    .displayText = 50,
    .displayTextAt = 51,
    .scrollText = 53};

// Indexed by OleLineDisplay's Property.
constexpr const char* kPropertyNames[] = {"ResultCode",    "DeviceEnabled",   "MarqueeType",
                                          "MarqueeFormat", "MarqueeUnitWait", "MarqueeRepeatWait"};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  VARIANT* Get() { return &value_; }

 private:
  VARIANT value_;
};

VARIANT Int32Variant(int32_t value) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_I4;
  variant.lVal = value;
  return variant;
}

// One character per byte, each byte read on its own in the ANSI code page: a byte that would lead
// a double-byte character there cannot swallow the next one, so the control always receives as
// many characters as the text has bytes.
BSTR AnsiCharacters(const std::string& bytes) {
  BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(bytes.size()));
  if (text == nullptr) throw std::bad_alloc();
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (MultiByteToWideChar(CP_ACP, 0, &bytes[i], 1, &text[i], 1) != 1) text[i] = L'?';
  }
  return text;
}

std::string Failure(const char* name, const char* what, HRESULT code) {
  char text[160];
  std::snprintf(text, sizeof text, "OPOS-kontrollen: %s %s (HRESULT 0x%08lX)", name, what,
                static_cast<unsigned long>(code));
  return text;
}

// The arguments of one call, given in the operation's order and kept last first, the order
// IDispatch::Invoke takes them in. Owns the texts' strings.
class Arguments {
 public:
  Arguments() = default;
  ~Arguments() {
    for (VARIANT& value : values_) VariantClear(&value);
  }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  Arguments& Int(int32_t value) {
    values_.insert(values_.begin(), Int32Variant(value));
    return *this;
  }

  Arguments& Text(const std::string& bytes) {
    VARIANT& value = *values_.insert(values_.begin(), VARIANT{});
    value.bstrVal = AnsiCharacters(bytes);
    value.vt = VT_BSTR;
    return *this;
  }

  DISPPARAMS Parameters() {
    return {values_.data(), nullptr, static_cast<UINT>(values_.size()), 0};
  }

 private:
  std::vector<VARIANT> values_;
};

// What the control says about a failed call; frees its strings.
class ExceptionInfo {
 public:
  ExceptionInfo() = default;
  ~ExceptionInfo() {
    SysFreeString(info_.bstrSource);
    SysFreeString(info_.bstrDescription);
    SysFreeString(info_.bstrHelpFile);
  }
  ExceptionInfo(const ExceptionInfo&) = delete;
  ExceptionInfo& operator=(const ExceptionInfo&) = delete;

  EXCEPINFO* Get() { return &info_; }

  // The control's own description when it gave one, else a text naming the call and the code.
  std::string Message(HRESULT result, const char* name) {
    if (result != DISP_E_EXCEPTION) return Failure(name, "misslyckades", result);
    if (info_.pfnDeferredFillIn != nullptr) {
      const auto fillIn = info_.pfnDeferredFillIn;
      info_.pfnDeferredFillIn = nullptr;
      CallVendor(name, [&] { fillIn(&info_); });
    }
    const UINT length = SysStringLen(info_.bstrDescription);
    if (length > 0) return NarrowFromWide({info_.bstrDescription, length}, 1252);
    return Failure(name, "misslyckades", info_.scode != 0 ? info_.scode : result);
  }

 private:
  EXCEPINFO info_{};
};

int32_t Int32Of(VARIANT& value, const char* name) {
  Variant converted;
  const HRESULT result = VariantChangeType(converted.Get(), &value, 0, VT_I4);
  if (FAILED(result)) throw KelvoError(Failure(name, "gav inget tal", result));
  return converted.Get()->lVal;
}

}  // namespace

OleLineDisplay::OleLineDisplay(Kind kind)
    : class_(kind == Kind::kOposDevice ? kOposDeviceClass : kSharpTerminalClass) {
  propertyIds_.fill(DISPID_UNKNOWN);
  // Any failure (most often a class that is not registered) leaves the closed device. The
  // controls are in-process ActiveX controls; asking for a local server as well would only let
  // Wine search for one, over 3 s for every class that is not registered.
  // A class whose own code faults while it is made counts as not registered.
  Microsoft::WRL::ComPtr<IDispatch> control;
  HRESULT result = E_FAIL;
  try {
    CallVendor("CoCreateInstance", [&] {
      result = CoCreateInstance(class_.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(control.GetAddressOf()));
    });
  } catch (const VendorFault&) {
    result = E_FAIL;
  }
  if (SUCCEEDED(result)) control_ = std::move(control);
}

OleLineDisplay::~OleLineDisplay() {
  // The control's last release runs its own clean-up; a fault there must not end the program,
  // which may be on its way out.
  try {
    CallVendor("Release", [&] { control_.Reset(); });
  } catch (const VendorFault&) {
  }
}

int32_t OleLineDisplay::Open(const std::string& deviceName) {
  faulted_ = false;
  Arguments arguments;
  arguments.Text(deviceName);
  return CallMethod(class_.open, "Open", arguments.Parameters());
}

int32_t OleLineDisplay::Close() { return CallMethod(class_.close, "Close", {}); }

int32_t OleLineDisplay::Claim(int32_t timeoutMs) {
  Arguments arguments;
  arguments.Int(timeoutMs);
  return CallMethod(class_.claim, "Claim", arguments.Parameters());
}

int32_t OleLineDisplay::Release() { return CallMethod(class_.release, "Release", {}); }

int32_t OleLineDisplay::ClearText() { return CallMethod(class_.clearText, "ClearText", {}); }

int32_t OleLineDisplay::CreateWindow(int32_t viewportRow, int32_t viewportColumn,
                                     int32_t viewportHeight, int32_t viewportWidth,
                                     int32_t windowHeight, int32_t windowWidth) {
  Arguments arguments;
  arguments.Int(viewportRow)
      .Int(viewportColumn)
      .Int(viewportHeight)
      .Int(viewportWidth)
      .Int(windowHeight)
      .Int(windowWidth);
  return CallMethod(class_.createWindow, "CreateWindow", arguments.Parameters());
}

int32_t OleLineDisplay::DestroyWindow() {
  return CallMethod(class_.destroyWindow, "DestroyWindow", {});
}

int32_t OleLineDisplay::DisplayText(const std::string& data, int32_t attribute) {
  Arguments arguments;
  arguments.Text(data).Int(attribute);
  return CallMethod(class_.displayText, "DisplayText", arguments.Parameters());
}

int32_t OleLineDisplay::DisplayTextAt(int32_t row, int32_t column, const std::string& data,
                                      int32_t attribute) {
  Arguments arguments;
  arguments.Int(row).Int(column).Text(data).Int(attribute);
  return CallMethod(class_.displayTextAt, "DisplayTextAt", arguments.Parameters());
}

int32_t OleLineDisplay::ScrollText(int32_t direction, int32_t units) {
  Arguments arguments;
  arguments.Int(direction).Int(units);
  return CallMethod(class_.scrollText, "ScrollText", arguments.Parameters());
}

int32_t OleLineDisplay::ResultCode() {
  if (!control_) return kNoService;
  DISPPARAMS none{};
  Variant result;
  Invoke(PropertyId(kResultCode), kPropertyNames[kResultCode], DISPATCH_PROPERTYGET, none,
         result.Get());
  return Int32Of(*result.Get(), kPropertyNames[kResultCode]);
}

void OleLineDisplay::SetDeviceEnabled(bool enabled) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = enabled ? VARIANT_TRUE : VARIANT_FALSE;
  PutProperty(kDeviceEnabled, value);
}

void OleLineDisplay::SetMarqueeType(int32_t value) {
  PutProperty(kMarqueeType, Int32Variant(value));
}

void OleLineDisplay::SetMarqueeFormat(int32_t value) {
  PutProperty(kMarqueeFormat, Int32Variant(value));
}

void OleLineDisplay::SetMarqueeUnitWait(int32_t value) {
  PutProperty(kMarqueeUnitWait, Int32Variant(value));
}

void OleLineDisplay::SetMarqueeRepeatWait(int32_t value) {
  PutProperty(kMarqueeRepeatWait, Int32Variant(value));
}

int32_t OleLineDisplay::CallMethod(DISPID id, const char* name, DISPPARAMS parameters) {
  if (!control_) return kNoService;
  Variant result;
  Invoke(id, name, DISPATCH_METHOD, parameters, result.Get());
  return Int32Of(*result.Get(), name);
}

void OleLineDisplay::PutProperty(Property property, VARIANT value) {
  if (!control_) return;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{&value, &named, 1, 1};
  Invoke(PropertyId(property), kPropertyNames[property], DISPATCH_PROPERTYPUT, parameters, nullptr);
}

DISPID OleLineDisplay::PropertyId(Property property) {
  if (propertyIds_[property] == DISPID_UNKNOWN) {
    const char* name = kPropertyNames[property];
    std::wstring wide(name, name + std::strlen(name));
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT result = E_FAIL;
    CallControl(name, [&] {
      result = control_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    });
    if (FAILED(result)) throw KelvoError(Failure(name, "saknas", result));
    propertyIds_[property] = id;
  }
  return propertyIds_[property];
}

void OleLineDisplay::Invoke(DISPID id, const char* name, WORD flags, DISPPARAMS& parameters,
                            VARIANT* result) {
  ExceptionInfo exception;
  UINT argumentError = 0;
  HRESULT outcome = E_FAIL;
  CallControl(name, [&] {
    outcome = control_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result,
                               exception.Get(), &argumentError);
  });
  if (FAILED(outcome)) throw KelvoError(exception.Message(outcome, name));
}

void OleLineDisplay::CallControl(const char* name, const std::function<void()>& call) {
  try {
    CallVendor(name, call);
  } catch (const VendorFault&) {
    faulted_ = true;
    throw;
  }
}

}  // namespace kelvo
