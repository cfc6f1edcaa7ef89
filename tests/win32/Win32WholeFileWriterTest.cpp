// Writing a file whole under Wine: the text beside it, then put in its place in one step; a file
// that cannot be replaced now stays as it was; nothing is left beside it.
#include "platform/win32/Win32WholeFileWriter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Handles.h"
#include "tests/win32/TestTempFolder.h"

namespace kelvo {
namespace {

// The folder's name in code page 1252 (the test's temporary folder is ASCII).
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string ReadAll(HANDLE file) {
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    text.append(buffer, read);
  return text;
}

std::string ReadFileText(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  return file ? ReadAll(file.get()) : "<none>";
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(Win32WholeFileWriter, WritesAndReplacesWholeOrLeavesTheOldTextWhole) {
  const std::wstring folder = TestTempFolder(L"whole-file");
  // "kök.prom": the name is code page 1252, as the settings have it.
  const std::wstring file = folder + L"k\u00F6k.prom";
  const std::string path = Narrow(folder) + "k\xF6k.prom";
  DeleteFileW(file.c_str());
  Win32WholeFileWriter writer;

  const std::string first(10000, 'a');
  ASSERT_EQ(writer.WriteWhole(path, first), std::nullopt);
  EXPECT_EQ(ReadFileText(file), first);
  EXPECT_FALSE(Exists(file + L".new"));

  // A collector that has the file open as it is to be replaced keeps it from being replaced (the
  // system does not take a name in use away): the write fails in words, the old text stays whole
  // for every reader, nothing is left beside it, and the next write after the reader closed it
  // puts the new text in place, shorter, with nothing of the old after it.
  UniqueHandle reader(CreateFileW(file.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(reader);
  const std::string second = "kelvo_requests_total{source=\"register\"} 2\n";
  const std::optional<std::string> held = writer.WriteWhole(path, second);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->rfind("Replacing " + path + ": Error ", 0), 0u) << *held;
  EXPECT_EQ(ReadAll(reader.get()), first);
  EXPECT_EQ(ReadFileText(file), first);
  EXPECT_FALSE(Exists(file + L".new"));
  reader.reset();
  ASSERT_EQ(writer.WriteWhole(path, second), std::nullopt);
  EXPECT_EQ(ReadFileText(file), second);

  // A ".new" left behind (a write cut short by the end of the process) is no obstacle and is not
  // written through: it is removed, and the new text made anew.
  const std::wstring stale = file + L".new";
  {
    UniqueHandle left(
        CreateFileW(stale.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(left);
    DWORD written = 0;
    WriteFile(left.get(), "half", 4, &written, nullptr);
  }
  ASSERT_EQ(writer.WriteWhole(path, "third\n"), std::nullopt);
  EXPECT_EQ(ReadFileText(file), "third\n");
  EXPECT_FALSE(Exists(stale));
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}

// A folder that is not there: the failure in words with the system's error, and nothing made.
TEST(Win32WholeFileWriter, AFolderThatIsNotThereIsAFailureInWords) {
  const std::wstring folder = TestTempFolder(L"whole-file-missing") + L"gone\\";
  const std::string path = Narrow(folder) + "kelvovfd.prom";
  const std::optional<std::string> why = Win32WholeFileWriter().WriteWhole(path, "x\n");
  ASSERT_TRUE(why.has_value());
  EXPECT_EQ(why->rfind("Writing " + path + ".new: Error 3", 0), 0u) << *why;
  EXPECT_FALSE(Exists(folder));
}

}  // namespace
}  // namespace kelvo
