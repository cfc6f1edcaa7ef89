#include "platform/win32/Win32WholeFileWriter.h"

#include <windows.h>

#include "platform/win32/CodePage.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Error.h"

namespace kelvo {

namespace {

std::string Failed(const std::string& what, DWORD error) {
  return what + ": " + SystemErrorText(error);
}

}  // namespace

std::optional<std::string> Win32WholeFileWriter::WriteWhole(const std::string& path,
                                                            const std::string& bytes) {
  const std::string newPath = path + ".new";
  const std::wstring wideNew = WideFrom1252(newPath);
  // A name left by an earlier attempt, or put there by someone else, is removed rather than
  // written through: CREATE_NEW then makes a file of this program's own or fails.
  if (!DeleteFileW(wideNew.c_str())) {
    const DWORD error = GetLastError();
    // A folder that is not there shows where the file is made.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      return Failed("Removing " + newPath, error);
    }
  }
  {
    UniqueHandle file(CreateFileW(wideNew.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Failed("Writing " + newPath, GetLastError());
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (!wrote || written != bytes.size()) {
      const DWORD error = wrote ? ERROR_WRITE_FAULT : GetLastError();  // short: a full disk
      file.reset();
      DeleteFileW(wideNew.c_str());
      return Failed("Writing " + newPath, error);
    }
  }
  if (!MoveFileExW(wideNew.c_str(), WideFrom1252(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(wideNew.c_str());
    return Failed("Replacing " + path, error);
  }
  return std::nullopt;
}

}  // namespace kelvo
