// The log lines' JSON strings are written by hand, for speed; the summary's
// are written by nlohmann/json. Both must give the same bytes for the same
// text, whatever it holds, so a script sees one escaping.
#include "json_string.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kalvoran {
namespace {

// As the summary writes it: ASCII output, broken UTF-8 replaced, not thrown.
std::string LibraryJson(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string HandWrittenJson(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    hex.append({kDigits[byte >> 4], kDigits[byte & 0xF], ' '});
  }
  return hex;
}

TEST(JsonString, TrickyTextIsWrittenAsTheLibraryWritesIt) {
  const std::vector<std::string_view> texts{
      "", "Datei \"C:\\Preise\\A.DAT\" wird bearbeitet / Job done!",
      std::string_view("\0\x01\x08\x09\x0a\x0b\x0c\x0d\x1b\x1f\x7f", 11),
      "\xc3\xa4\xc3\x9f \xe2\x82\xac \xef\xbf\xbd \xef\xbf\xbf",  // 2 and 3 bytes, U+FFFD, U+FFFF
      "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80",     // the edges of each length
      // 4 bytes: U+10000, an emoji, U+10FFFF, each a surrogate pair.
      "\xf0\x90\x80\x80 \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
      "\xc0\x80 \xc1\xbf \xe0\x80\x80 \xf0\x80\x80\x80",         // overlong forms
      "\xed\xa0\x80 \xed\xbf\xbf \xed\xa0\xbd\xed\xb8\x80",      // surrogates, also paired
      "\xf4\x90\x80\x80 \xf5\x80\x80\x80 \xf8\x88\x80\x80\x80",  // above U+10FFFF
      "\xe2\x82 \xf0\x9f\x98 \xc3",                              // cut, then a space
      "A\xe2\x82",                                               // cut at the end
      "\xf0\x9f",
      "\x80\xbf \xfe\xff",                 // continuation bytes alone, bytes never in UTF-8
      "\xe2\x82\xe2\x82\xac\xc3\xc3\xa4",  // a cut sequence before a whole one
      "Kr\xe4molder",                      // Windows-1252, no UTF-8
  };
  for (const std::string_view text : texts) {
    EXPECT_EQ(HandWrittenJson(text), LibraryJson(text)) << Hex(text);
  }
}

// Every one- and two-byte text, so every lead byte meets every byte after
// it; the leads of longer sequences also with the edges of a third byte.
TEST(JsonString, EveryShortTextIsWrittenAsTheLibraryWritesIt) {
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(HandWrittenJson(one), LibraryJson(one)) << Hex(one);
    for (int second = 0; second < 256; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(HandWrittenJson(two), LibraryJson(two)) << Hex(two);
      if (first < 0xE0 || first > 0xF4) continue;
      for (const int third : {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
        const std::string three = two + static_cast<char>(third);
        ASSERT_EQ(HandWrittenJson(three), LibraryJson(three)) << Hex(three);
      }
    }
  }
}

// Long plain runs are taken many bytes at a time: every byte at every place
// of texts longer than such a block, the block's edges and the last bytes
// included, and the bytes that need a word of their own in pairs.
TEST(JsonString, EveryByteAnywhereInALongTextIsWrittenAsTheLibraryWritesIt) {
  for (const std::size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 47u}) {
    std::string text(length, 'a');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + i % 26);
    for (std::size_t at = 0; at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string changed = text;
        changed[at] = static_cast<char>(byte);
        ASSERT_EQ(HandWrittenJson(changed), LibraryJson(changed)) << at << ": " << Hex(changed);
      }
    }
    for (const char* special : {"\"\"", "\\\\", "\xc3\xa4", "\n\t"}) {
      for (std::size_t at = 0; at + 1 < length; ++at) {
        const std::string changed = text.substr(0, at) + special + text.substr(at + 2);
        ASSERT_EQ(HandWrittenJson(changed), LibraryJson(changed)) << at << ": " << Hex(changed);
      }
    }
  }
}

// What a script gets back is the text, with U+FFFD for broken bytes only.
TEST(JsonString, ParsedBackItIsTheText) {
  const std::string text = "\"\\\n\x1b \xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80 \xff.";
  const nlohmann::json parsed = nlohmann::json::parse(HandWrittenJson(text));
  EXPECT_EQ(parsed.get<std::string>(),
            "\"\\\n\x1b \xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80 \xef\xbf\xbd.");
}

}  // namespace
}  // namespace kalvoran
