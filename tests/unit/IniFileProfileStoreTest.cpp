#include "tests/support/IniFileProfileStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unit/TempFolder.h"

namespace kelvo {
namespace {

class IniFileProfileStoreTest : public ::testing::Test {
 protected:
  IniFileProfileStoreTest() { file = (folder.Path() / "KELVOVFD.INI").string(); }

  void WriteFile(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string ReadFile() {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
  }

  TempFolder folder{"kelvo-ini"};
  std::string file;
  IniFileProfileStore store;
};

TEST_F(IniFileProfileStoreTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(store.ReadString(file, "LCD", "ID", "Unit1"), "Unit1");
  WriteFile("[LCD]\r\nID=Epson kompatibel comport 1\r\n");
  EXPECT_EQ(store.ReadString(file, "CASHDRAWER", "ID", "x"), "x");
  EXPECT_EQ(store.ReadString(file, "LCD", "Div_FastC1", "N"), "N");
}

TEST_F(IniFileProfileStoreTest, ReadsNamesWithoutRegardToCaseAndTrimsLikeWindows) {
  WriteFile(
      "; comment\n[lcd]\nid = Epson kompatibel comport 3  \nDiv_FastC1=\"J\"\n"
      "[CASHDRAWER]\r\nID=Anv\xE4nds ej\r\nEmpty=\r\n");
  EXPECT_EQ(store.ReadString(file, "LCD", "ID", ""), "Epson kompatibel comport 3");
  EXPECT_EQ(store.ReadString(file, "Lcd", "DIV_FASTC1", ""), "J");
  EXPECT_EQ(store.ReadString(file, "CASHDRAWER", "ID", ""), "Anv\xE4nds ej");
  EXPECT_EQ(store.ReadString(file, "CASHDRAWER", "Empty", "default"), "");
}

TEST_F(IniFileProfileStoreTest, LongValuesAreCut) {
  WriteFile("[LCD]\nID=" + std::string(3000, 'x') + "\n");
  EXPECT_EQ(store.ReadString(file, "LCD", "ID", ""), std::string(2047, 'x'));
}

TEST_F(IniFileProfileStoreTest, WritesKeepTheFormatAndReplaceInPlace) {
  ASSERT_TRUE(store.WriteString(file, "LCD", "ID", "Epson kompatibel comport 1"));
  ASSERT_TRUE(store.WriteString(file, "LCD", "Div_FastC1", "J"));
  ASSERT_TRUE(store.WriteString(file, "LCD", "Div_FastC2", "N"));
  ASSERT_TRUE(store.WriteString(file, "CASHDRAWER", "ID", "OLIVETTI"));
  ASSERT_TRUE(store.WriteString(file, "lcd", "div_fastc1", "N"));
  ASSERT_TRUE(store.WriteString(file, "CASHDRAWER", "ID", "Anv\xE4nds ej"));
  EXPECT_EQ(ReadFile(),
            "[LCD]\r\nID=Epson kompatibel comport 1\r\nDiv_FastC1=N\r\nDiv_FastC2=N\r\n"
            "[CASHDRAWER]\r\nID=Anv\xE4nds ej\r\n");
  EXPECT_EQ(store.ReadString(file, "CASHDRAWER", "ID", ""), "Anv\xE4nds ej");
}

TEST_F(IniFileProfileStoreTest, AKeyIsAddedAtTheEndOfItsSectionNotTheFile) {
  WriteFile("[LCD]\r\nID=Unit1\r\n\r\n[CASHDRAWER]\r\nID=OLIVETTI\r\n");
  ASSERT_TRUE(store.WriteString(file, "LCD", "Div_FastC1", "J"));
  EXPECT_EQ(ReadFile(), "[LCD]\r\nID=Unit1\r\nDiv_FastC1=J\r\n\r\n[CASHDRAWER]\r\nID=OLIVETTI\r\n");
}

TEST_F(IniFileProfileStoreTest, AWriteIntoAMissingDirectoryIsRefused) {
  const std::string missing = (folder.Path() / "no-such-dir" / "KELVOVFD.INI").string();
  EXPECT_FALSE(store.WriteString(missing, "LCD", "ID", "x"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "no-such-dir"));
}

}  // namespace
}  // namespace kelvo
