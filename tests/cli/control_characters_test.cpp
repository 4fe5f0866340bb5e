#include "control_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kalvoran {
namespace {

struct EscapeCase {
  std::string_view in;
  std::string_view shown;
};

TEST(ControlCharacters, EachKindIsEscapedAndEverythingElseKept) {
  const EscapeCase cases[] = {
      {" ~", " ~"},
      {"\x1f", "\\x1f"},
      {"\x7f", "\\x7f"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"\x1b[2J", "\\x1b[2J"},
      {"Kr\xc3\xa4molder \xe2\x82\xac", "Kr\xc3\xa4molder \xe2\x82\xac"},
      {"\xc2\x85", "\\u0085"},
      {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},
      {"\xe4", "\\xe4"},  // Windows-1252, no UTF-8
      {"\xc3", "\\xc3"},  // cut sequence
      {std::string_view("a\0b", 3), "a\\x00b"},
  };
  for (const auto& [in, shown] : cases) {
    EXPECT_EQ(EscapeControlCharacters(in), shown) << in;
  }
}

// The printable runs are skipped in blocks: a control character must be
// found at every position of a block and in the bytes after the last one.
TEST(ControlCharacters, ControlCharacterIsFoundAtEveryPosition) {
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string line(length, 'x');
      line[at] = '\x07';
      std::string expected(line.substr(0, at) + "\\x07" + line.substr(at + 1));
      EXPECT_EQ(EscapeControlCharacters(line), expected) << length << " " << at;
      line[at] = '\x80';
      expected = line.substr(0, at) + "\\x80" + line.substr(at + 1);
      EXPECT_EQ(EscapeControlCharacters(line), expected) << length << " " << at;
    }
  }
}

}  // namespace
}  // namespace kalvoran
