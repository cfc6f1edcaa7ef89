#include "server/DisplayRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rows/RowLayout.h"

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

// Code 1 takes fields 1 and 2 as they are, centred as given; code 2 takes four fields as labels and
// values. Missing fields are empty.
TEST(RequestedRows, FieldsBecomeRows) {
  const struct {
    uint32_t code;
    std::string text;
    std::string row1, row2;  // as the mirror shows them
  } cases[] = {
      {1, "Hej\xA4V\xE4lkommen", "Hej", "V\xE4lkommen"},
      {1, "Allt p\xE5 rad 1", "Allt p\xE5 rad 1", ""},
      {1,
       "a\xA4"
       "b\xA4"
       "c",
       "a", "b"},
      {1, "", "", ""},
      {1, "  x \xA4\xA4", "  x ", ""},
      {2,
       "Summa\xA4"
       "123,50\xA4Kontant\xA4"
       "200,00",
       "Summa 123,50", "Kontant 200,00"},
      {2, "Summa", "Summa ", " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TwoRows rows = RequestedRows({c.code, c.text}, true, false);
    EXPECT_EQ(MirrorCaption(rows.layout, rows.row1), c.row1);
    EXPECT_EQ(MirrorCaption(rows.layout, rows.row2), c.row2);
    EXPECT_FALSE(rows.row1.scrolling || rows.row2.scrolling) << "requests never scroll";
    if (c.code == 1) {
      EXPECT_EQ(rows.layout, TwoRows::Layout::kTexts);
      EXPECT_TRUE(rows.row1.centred);
      EXPECT_FALSE(rows.row2.centred);
    } else {
      EXPECT_EQ(rows.layout, TwoRows::Layout::kLabelValues);
      EXPECT_FALSE(rows.row1.centred);
    }
  }
  const TwoRows labelled = RequestedRows({2,
                                          "Summa\xA4"
                                          "123,50\xA4Kontant\xA4"
                                          "200,00"},
                                         false, false);
  EXPECT_EQ(LabelValueText(labelled.row1), "Summa         123,50");
  EXPECT_EQ(LabelValueText(labelled.row2), "Kontant       200,00");
}

// What kelvo-send sends is what a register sends and what the server reads back: the fields
// joined with 0xA4 and a closing NUL, each field coming back as it went, empty ones included.
TEST(RequestText, FieldsTravelAsTheServerReadsThem) {
  const std::vector<std::string> fields = {"Summa", "", "V\xE4lkommen \xE5ter", "200,00"};
  const std::string text = RequestText(fields);
  EXPECT_EQ(text, std::string("Summa\xA4\xA4V\xE4lkommen \xE5ter\xA4"
                              "200,00",
                              29));
  const DisplayRequest request =
      DecodeRequest(kShowLabelValueRows, static_cast<uint32_t>(text.size()), text.data());
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(RequestField(request.text, static_cast<int32_t>(i + 1)), fields[i]) << i;
  }
  EXPECT_EQ(RequestField(request.text, 5), "");
  EXPECT_EQ(RequestText({}), std::string(1, '\0'));
  EXPECT_EQ(RequestText({""}), std::string(1, '\0'));
}

}  // namespace
}  // namespace kelvo
