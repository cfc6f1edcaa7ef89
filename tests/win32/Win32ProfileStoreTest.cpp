#include "platform/win32/Win32ProfileStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kelvo {
namespace {

std::string TempIniPath() {
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  return std::string(directory) + "kelvo-profile-test-" + std::to_string(GetCurrentProcessId()) +
         ".ini";
}

// The file holds code page 1252 bytes: "Används ej" goes to disk with the byte E4 and comes back
// the same, whatever the language of the system.
TEST(Win32ProfileStore, RoundTripsCodePage1252ByteForByte) {
  const std::string file = TempIniPath();
  DeleteFileA(file.c_str());
  Win32ProfileStore store;
  EXPECT_EQ(store.ReadString(file, "CASHDRAWER", "ID", "Anv\xE4nds ej"), "Anv\xE4nds ej");
  ASSERT_TRUE(store.WriteString(file, "LCD", "ID", "Epson kompatibel comport 3"));
  ASSERT_TRUE(store.WriteString(file, "CASHDRAWER", "ID", "Anv\xE4nds ej"));
  EXPECT_EQ(store.ReadString(file, "cashdrawer", "id", ""), "Anv\xE4nds ej");
  EXPECT_EQ(store.ReadString(file, "LCD", "ID", ""), "Epson kompatibel comport 3");
  EXPECT_EQ(store.ReadString(file, "LCD", "Div_FastC1", "N"), "N");

  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  in.close();
  EXPECT_NE(bytes.str().find("ID=Anv\xE4nds ej"), std::string::npos) << bytes.str();
  DeleteFileA(file.c_str());
}

TEST(Win32ProfileStore, LongValuesAreCutAndARefusedWriteReportsFalse) {
  const std::string file = TempIniPath();
  Win32ProfileStore store;
  ASSERT_TRUE(store.WriteString(file, "LCD", "ID", std::string(3000, 'x')));
  EXPECT_EQ(store.ReadString(file, "LCD", "ID", ""), std::string(2047, 'x'));
  DeleteFileA(file.c_str());
  EXPECT_FALSE(store.WriteString("Z:\\no\\such\\directory\\KELVOVFD.INI", "LCD", "ID", "x"));
}

}  // namespace
}  // namespace kelvo
