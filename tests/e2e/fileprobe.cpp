// fileprobe: looks at the resources of installed programs for the end-to-end tests.
//
//   fileprobe version FILE     prints the version resource: "Fixed=a.b.c.d" (the numeric file
//                              version), then Key=Value for CompanyName, ProductName,
//                              FileDescription, FileVersion and ProductVersion, one a line
//   fileprobe manifest FILE    prints the program's embedded manifest; exit 1 without one

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), length, nullptr, nullptr);
  out.resize(static_cast<size_t>(length - 1));
  return out;
}

int PrintVersion(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) return 1;
  std::string data(size, '\0');
  if (!GetFileVersionInfoW(file, 0, size, data.data())) return 1;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return 1;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  std::printf("Fixed=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
              HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
  // The texts of the first translation the resource lists.
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    return 1;
  }
  const auto* translation = static_cast<const WORD*>(value);
  for (const wchar_t* key :
       {L"CompanyName", L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion"}) {
    wchar_t path[96];
    swprintf(path, 96, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], key);
    const bool found = VerQueryValueW(data.data(), path, &value, &length) && length > 0;
    std::printf("%s=%s\n", Utf8(key).c_str(),
                found ? Utf8(static_cast<const wchar_t*>(value)).c_str() : "");
  }
  return 0;
}

int PrintManifest(const wchar_t* file) {
  const HMODULE module =
      LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return 1;
  int result = 1;
  if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    const HGLOBAL loaded = LoadResource(module, found);
    const void* text = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (text != nullptr) {
      std::fwrite(text, 1, SizeofResource(module, found), stdout);
      result = 0;
    }
  }
  FreeLibrary(module);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring command = argv[1];
  if (command == L"version" && argc == 3) return PrintVersion(argv[2]);
  if (command == L"manifest" && argc == 3) return PrintManifest(argv[2]);
  return 2;
}
