#include "display/DisplayChoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ComPortList.h"

namespace kelvo {
namespace {

using Choices = std::vector<std::string>;

TEST(DisplayChoicesTest, TheTenEpsonPortsThenEachExistingPortsOtherCommandSets) {
  const Choices fixed = FixedDisplayChoices();
  ASSERT_EQ(fixed.size(), 10u);
  EXPECT_EQ(fixed.front(), "Epson kompatibel comport 1");
  EXPECT_EQ(fixed.back(), "Epson kompatibel comport 10");
  EXPECT_EQ(PortDisplayChoices({1, 12}),
            (Choices{"CD5220 kompatibel comport 1", "Logic Controls kompatibel comport 1",
                     "AEDEX kompatibel comport 1", "Epson kompatibel comport 12",
                     "CD5220 kompatibel comport 12", "Logic Controls kompatibel comport 12",
                     "AEDEX kompatibel comport 12"}));
  EXPECT_TRUE(PortDisplayChoices({}).empty());
}

TEST(DisplayChoicesTest, OnlyAPlainComNameIsAPort) {
  struct Case {
    const char* name;
    std::optional<int32_t> number;
  };
  const Case cases[] = {{"COM1", 1},
                        {"com12", 12},
                        {"Com256", 256},
                        {"COM0", std::nullopt},
                        {"COM03", std::nullopt},
                        {"COM", std::nullopt},
                        {"COM3x", std::nullopt},
                        {"\\\\.\\COM3", std::nullopt},
                        {"LPT1", std::nullopt},
                        {"COM-1", std::nullopt},
                        {"COM99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ComPortNumber(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace kelvo
