// install-folder: the installer's folder helper (see PrepareInstallFolder.h), which the installer
// carries and runs, with its administrator rights, before it changes anything:
//
//   install-folder [/check] MESSAGE-FILE FOLDER
//
// Exit code 0: the folder is ready for the installation's files (with /check: it may be used);
// 1: refused, or a step failed, with the installer's message in MESSAGE-FILE (one line of
// UTF-16LE); 2: bad arguments. When the environment variable KELVO_INSTALL_FOLDER_TRACE names a
// file, every call the helper makes and its outcome are added to that file, a line of UTF-8 each,
// for the installer's tests.
#include <stdio.h>
#include <wchar.h>

#include <memory>
#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/Win32InstallFolderSystem.h"
#include "tools/install-folder/InstallFolderPlan.h"
#include "tools/install-folder/PrepareInstallFolder.h"

namespace kelvo {
namespace {

constexpr unsigned kUtf8 = 65001;  // CP_UTF8

using File = std::unique_ptr<FILE, decltype(&fclose)>;

File OpenFile(const wchar_t* path, const wchar_t* mode) {
  return File(path != nullptr && *path != L'\0' ? _wfopen(path, mode) : nullptr, &fclose);
}

// The trace: lines added to the file as they come, so that a helper that stops half-way still
// leaves what it did. Without a file it keeps nothing.
class Trace {
 public:
  explicit Trace(const wchar_t* path) : file_(OpenFile(path, L"ab")) {}

  void Add(const std::string& line) {
    if (!file_) return;
    const std::string text = NarrowFromWide(WideFrom1252(line), kUtf8) + "\n";
    fwrite(text.data(), 1, text.size(), file_.get());
    fflush(file_.get());
  }

 private:
  File file_;
};

int Run(int argc, wchar_t** argv) {
  int next = 1;
  FolderWork work = FolderWork::kPrepare;
  if (argc > next && std::wstring(argv[next]) == L"/check") {
    work = FolderWork::kCheck;
    ++next;
  }
  if (argc != next + 2) {
    fputs("usage: install-folder [/check] MESSAGE-FILE FOLDER\n", stderr);
    return 2;
  }
  const std::wstring wideFolder = argv[next + 1];
  Trace trace(_wgetenv(L"KELVO_INSTALL_FOLDER_TRACE"));
  const std::string folder = NarrowFromWide(wideFolder, 1252);
  std::string message;
  if (WideFrom1252(folder) != wideFolder) {
    // Code page 1252 would name another folder than the installer's.
    message = UnusableNameMessage(folder);
  } else {
    // Holds the folders on the way until the work is done.
    Win32InstallFolderSystem system([&trace](const std::string& line) { trace.Add(line); });
    message = PrepareInstallFolder(system, folder, work);
  }
  trace.Add((work == FolderWork::kCheck ? "check " : "prepare ") + folder + ": " +
            (message.empty() ? "ready" : "refused: " + message));
  if (message.empty()) return 0;
  const std::wstring text = WideFrom1252(message);
  if (File file = OpenFile(argv[next], L"wb")) {
    fwrite(text.data(), sizeof(wchar_t), text.size(), file.get());
  }
  return 1;
}

}  // namespace
}  // namespace kelvo

int wmain(int argc, wchar_t** argv) { return kelvo::Run(argc, argv); }
