#include "platform/win32/Win32PrinterSpooler.h"

#include <cstdint>
#include <vector>

#include "platform/win32/CodePage.h"
#include "platform/win32/Win32Error.h"

namespace kelvo {

namespace {

template <typename Function>
bool Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

// The failure of a spooler call, read before anything else can change the last error.
DeviceResult CallFailed(const char* call) {
  return DeviceResult::Failed(LastWin32Failure(call).what());
}

// A printer opened for one job, closed with the spooler's own call.
class OpenedPrinter {
 public:
  OpenedPrinter(HANDLE printer, decltype(&ClosePrinter) close) : printer_(printer), close_(close) {}
  ~OpenedPrinter() { close_(printer_); }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;

 private:
  HANDLE printer_;
  decltype(&ClosePrinter) close_;
};

}  // namespace

DeviceResult Win32PrinterSpooler::Load() {
  if (enumPrinters_ != nullptr) return {};
  if (!module_) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CallFailed("GetSystemDirectory");
    const std::wstring path = std::wstring(folder, length) + L"\\winspool.drv";
    module_.reset(LoadLibraryExW(path.c_str(), nullptr, 0));
    if (!module_) return CallFailed("Loading winspool.drv");
  }
  const HMODULE module = module_.get();
  if (!Find(module, "OpenPrinterW", openPrinter_) || !Find(module, "StartDocPrinterW", startDoc_) ||
      !Find(module, "StartPagePrinter", startPage_) || !Find(module, "WritePrinter", write_) ||
      !Find(module, "EndPagePrinter", endPage_) || !Find(module, "EndDocPrinter", endDoc_) ||
      !Find(module, "AbortPrinter", abort_) || !Find(module, "ClosePrinter", close_) ||
      !Find(module, "EnumPrintersW", enumPrinters_)) {
    enumPrinters_ = nullptr;
    return DeviceResult::Failed("winspool.drv lacks the printing calls");
  }
  return {};
}

DeviceResult Win32PrinterSpooler::SendRaw(const std::string& printer, const std::string& document,
                                          const std::string& bytes) {
  if (DeviceResult loaded = Load(); !loaded.Succeeded()) return loaded;
  std::wstring name = WideFrom1252(printer);
  HANDLE handle = nullptr;
  if (!openPrinter_(name.data(), &handle, nullptr)) return CallFailed("OpenPrinter");
  OpenedPrinter opened(handle, close_);
  std::wstring documentName = WideFrom1252(document);
  wchar_t raw[] = L"RAW";
  DOC_INFO_1W info{documentName.data(), nullptr, raw};
  if (startDoc_(handle, 1, reinterpret_cast<BYTE*>(&info)) == 0) {
    return CallFailed("StartDocPrinter");
  }
  DWORD written = 0;
  DeviceResult job;
  if (!startPage_(handle)) {
    job = CallFailed("StartPagePrinter");
  } else if (!write_(handle, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                     &written)) {
    job = CallFailed("WritePrinter");
  } else if (written != bytes.size()) {
    job = DeviceResult::Failed("WritePrinter took " + std::to_string(written) + " of " +
                               std::to_string(bytes.size()) + " bytes");
  } else if (!endPage_(handle)) {
    job = CallFailed("EndPagePrinter");
  }
  if (!job.Succeeded()) {
    // Half a job is no job: the spooler drops it.
    abort_(handle);
    return job;
  }
  if (!endDoc_(handle)) return CallFailed("EndDocPrinter");
  return {};
}

std::vector<std::string> Win32PrinterSpooler::InstalledPrinters() {
  if (!Load().Succeeded()) return {};
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD returned = 0;
  enumPrinters_(flags, nullptr, 4, nullptr, 0, &needed, &returned);
  if (needed == 0) return {};
  // Aligned for the records the spooler writes at its start.
  std::vector<uint64_t> buffer((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  auto* records = reinterpret_cast<BYTE*>(buffer.data());
  if (!enumPrinters_(flags, nullptr, 4, records, needed, &needed, &returned)) return {};
  std::vector<std::string> names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(records);
  for (DWORD i = 0; i < returned; ++i) {
    if (printers[i].pPrinterName == nullptr) continue;
    const std::wstring wide = printers[i].pPrinterName;
    const std::string name = NarrowFromWide(wide, 1252);
    // A name with characters code page 1252 lacks could not be kept in the settings.
    if (WideFrom1252(name) == wide) names.push_back(name);
  }
  return names;
}

}  // namespace kelvo
