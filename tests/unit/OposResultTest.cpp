#include "platform/OposResult.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvo {
namespace {

// Every code that both controls share reaches the log with its meaning; a code of a device class
// of its own (extended, above 200), or one no control should answer, stays a bare number.
TEST(OposResult, SharedCodesAreExplainedOthersStayNumbers) {
  for (int32_t code = 101; code <= 114; ++code) {
    const std::string text = OposResultText(code);
    SCOPED_TRACE(text);
    EXPECT_TRUE(text.starts_with(std::to_string(code) + " (") && text.ends_with(")"));
    EXPECT_GT(text.size(), std::to_string(code).size() + 3) << "an empty meaning";
  }
  for (int32_t code : {100, 115, 201, -1}) EXPECT_EQ(OposResultText(code), std::to_string(code));
}

}  // namespace
}  // namespace kelvo
