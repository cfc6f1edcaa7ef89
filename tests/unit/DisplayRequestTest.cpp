#include "server/DisplayRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelvo {
namespace {

TEST(DecodeRequest, TextEndsAtTheFirstNulAndNeverPassesCbData) {
  const char buffer[] = {'H', 'e', 'j', '\xA4', 'd', 0, 'x', 'y'};
  struct Case {
    uint32_t cbData;
    std::string expected;
  } cases[] = {
      {8,
       "Hej\xA4"
       "d"},  // NUL inside: the text ends there
      {5,
       "Hej\xA4"
       "d"},  // no NUL within cbData: exactly cbData bytes
      {3, "Hej"},
      {1, "H"},
      {0, ""},
  };
  for (const Case& c : cases) {
    // An exact-size heap copy, so that AddressSanitizer sees any read past cbData.
    auto exact = std::make_unique<char[]>(c.cbData == 0 ? 1 : c.cbData);
    std::copy(buffer, buffer + c.cbData, exact.get());
    DisplayRequest request = DecodeRequest(7, c.cbData, exact.get());
    EXPECT_EQ(request.code, 7u);
    EXPECT_EQ(request.text, c.expected) << c.cbData;
  }
}

TEST(DecodeRequest, AbsentDataIsTheEmptyText) {
  EXPECT_EQ(DecodeRequest(1, 0, nullptr).text, "");
  EXPECT_EQ(DecodeRequest(1, 100, nullptr).text, "");
  EXPECT_EQ(DecodeRequest(0xFFFFFFFFu, 0, "abc").code, 0xFFFFFFFFu);
}

TEST(DecodeRequest, TheCopyOutlivesTheSendersBuffer) {
  auto buffer = std::make_unique<char[]>(4);
  std::copy_n("abc", 4, buffer.get());
  DisplayRequest request = DecodeRequest(1, 4, buffer.get());
  buffer.reset();
  EXPECT_EQ(request.text, "abc");
}

}  // namespace
}  // namespace kelvo
