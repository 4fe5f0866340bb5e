/*
 * Checks the UTF-8 validator on whole strings and the decoder on the first sequence of a string. A
 * decoded length of 0 stands for a sequence that is cut short and for empty input alike.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kalvoran {
namespace {

TEST(Utf8, OnlyWellFormedSequencesAreUtf8) {
  struct Case {
    std::string_view text;
    bool utf8;
  };
  for (const Case& c : {
           Case{"", true},
           {"Gr\u00fc\u00dfe \u20ac \U0001F600", true},
           {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
           {"\xC3", false},              // cut short
           {"\x80", false},              // continuation byte alone
           {"\xC3\x28", false},          // no continuation byte
           {"\xC0\xAF", false},          // overlong "/"
           {"\xE0\x80\xAF", false},      // overlong, three bytes
           {"\xED\xA0\x80", false},      // surrogate U+D800
           {"\xF4\x90\x80\x80", false},  // above U+10FFFF
           {"\xF8\x88\x80\x80\x80", false},
           {"ok\xFF", false},
       }) {
    // Names the failing row by its bytes, since the comparison itself would show only true against
    // false.
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(IsUtf8(c.text), c.utf8);
  }
}

TEST(Utf8, DecodingGivesLengthAndCodePoint) {
  std::uint32_t codePoint = 0;
  // The trailing "x" shows that only the first sequence counts: 3 of the 4 bytes.
  EXPECT_EQ(DecodeUtf8Sequence("\u20acx", codePoint), 3u);
  EXPECT_EQ(codePoint, 0x20ACu);
  EXPECT_EQ(DecodeUtf8Sequence("\xE2\x80", codePoint), 0u);
  EXPECT_EQ(DecodeUtf8Sequence("", codePoint), 0u);
}

}  // namespace
}  // namespace kalvoran
