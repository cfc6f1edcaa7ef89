#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/Configuration.h"
#include "tests/support/FakeProcessInfo.h"

namespace kelvo {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLineTest, QuotesOnlyGroupAndBackslashesAreOrdinary) {
  const struct {
    const char* line;
    Arguments arguments;
  } cases[] = {
      {R"(C:\Kassa\kassa.exe /server C:\Kassa\conf\)",
       {R"(C:\Kassa\kassa.exe)", "/server", R"(C:\Kassa\conf\)"}},
      {R"("C:\Program Files\kassa.exe" /server "C:\Kassa dir\")",
       {R"(C:\Program Files\kassa.exe)", "/server", R"(C:\Kassa dir\)"}},
      {R"(kassa.exe /server \\srv\conf\)", {"kassa.exe", "/server", R"(\\srv\conf\)"}},
      {R"(kassa.exe "\\srv\kassa conf\" /SERVER)",
       {"kassa.exe", R"(\\srv\kassa conf\)", "/SERVER"}},
      {"kassa.exe  \t /server\t\tX:\\ ", {"kassa.exe", "/server", "X:\\"}},
      {R"(kassa.exe C:\"Kassa dir"\conf\)", {"kassa.exe", R"(C:\Kassa dir\conf\)"}},
      {R"(kassa.exe "" /server)", {"kassa.exe", "", "/server"}},
      {R"(kassa.exe "C:\open quote)", {"kassa.exe", R"(C:\open quote)"}},
      {R"(kassa.exe a\\"b c")", {"kassa.exe", R"(a\\b c)"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

// The whole way from the command line to the file a register's program reads.
TEST(CommandLineTest, TheRegistersQuotedFolderNamesTheConfigurationFile) {
  FakeProcessInfo process;
  process.moduleFileName = R"(C:\Program Files\Kassa\kassa.exe)";
  const std::vector<std::string> line =
      SplitCommandLine(R"("C:\Program Files\Kassa\kassa.exe" /server "C:\Kassa dir\")");
  process.arguments.assign(line.begin() + 1, line.end());
  EXPECT_EQ(ConfigFileName(process), R"(C:\Kassa dir\KELVOVFD.INI)");
}

}  // namespace
}  // namespace kelvo
