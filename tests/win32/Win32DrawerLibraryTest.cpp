#include "platform/win32/Win32DrawerLibrary.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win32/TestProgramFolder.h"
#include "tests/win32/TestTempFolder.h"

namespace kelvo {
namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The library is taken from the program's folder alone: one of the same name in the current
// folder, or on PATH, is never loaded in its place.
TEST(Win32DrawerLibrary, OnlyTheLibraryInTheProgramsFolderIsLoaded) {
  // The stand-in library the build makes for the end-to-end tests.
  const std::wstring standIn = TestProgramFolder() + L"..\\..\\stand-in\\VctDrawUPV5500.DLL";
  ASSERT_NE(GetFileAttributesW(standIn.c_str()), INVALID_FILE_ATTRIBUTES);
  const std::wstring planted = TestTempFolder(L"planted");
  const std::wstring program = TestTempFolder(L"program");
  ASSERT_TRUE(CopyFileW(standIn.c_str(), (planted + L"VctDrawUPV5500.DLL").c_str(), FALSE));
  SetEnvironmentVariableW(L"KELVO_DRAWER_LOG", (planted + L"calls.log").c_str());

  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  SetCurrentDirectoryW(planted.c_str());
  const std::wstring path = planted + L";" + _wgetenv(L"PATH");
  SetEnvironmentVariableW(L"PATH", path.c_str());

  Win32DrawerLibrary missing(Narrow(program));
  EXPECT_EQ(missing.Path(), Narrow(program) + "VctDrawUPV5500.DLL");
  EXPECT_FALSE(missing.OpenDrawer(1)) << "a library outside the program's folder was loaded";
  EXPECT_EQ(GetFileAttributesW((planted + L"calls.log").c_str()), INVALID_FILE_ATTRIBUTES);

  ASSERT_TRUE(CopyFileW(standIn.c_str(), (program + L"VctDrawUPV5500.DLL").c_str(), FALSE));
  Win32DrawerLibrary present(Narrow(program));
  EXPECT_TRUE(present.OpenDrawer(2));
  EXPECT_NE(GetFileAttributesW((planted + L"calls.log").c_str()), INVALID_FILE_ATTRIBUTES);

  SetCurrentDirectoryW(previous);
  SetEnvironmentVariableW(L"KELVO_DRAWER_LOG", nullptr);
}

}  // namespace
}  // namespace kelvo
