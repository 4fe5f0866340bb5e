/*
 * Writes UTF-8 text as a quoted JSON string of printable ASCII. AppendJsonString() takes turns
 * between copying a run of plain characters whole and decoding the one sequence that stopped the
 * run; where decoding fails, IllFormedLength() tells how many bytes a single U+FFFD replaces.
 */
#include "json_string.h"

#include <cstdint>

#include "utf8.h"

namespace kalvoran {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, std::uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

// How many bytes one U+FFFD stands for at the start of text that holds no
// whole UTF-8 sequence: a lead byte with the continuation bytes that fit it
// (the maximal subpart, as the summary's library counts it).
std::size_t IllFormedLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t needed = 0;
  // Bounds for the second byte. E0 and F0 narrow them against overlong forms, ED against
  // surrogates, F4 against code points above U+10FFFF. For E2 82 41 the length is 2, and 41 is
  // read next as a plain A; a byte that can lead nothing gives 1.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  std::size_t length = 1;
  while (length <= needed && length < text.size() && byte(length) >= low && byte(length) <= high) {
    ++length;
    // The narrowed bounds hold for the second byte alone.
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  while (!utf8.empty()) {
    std::size_t plain = 0;
    // Whether char is signed or not, bytes from 0x80 on fail one of the two range comparisons.
    while (plain < utf8.size() && utf8[plain] >= 0x20 && utf8[plain] < 0x7F && utf8[plain] != '"' &&
           utf8[plain] != '\\') {
      ++plain;
    }
    out.append(utf8.data(), plain);
    utf8.remove_prefix(plain);
    if (utf8.empty()) break;

    std::uint32_t codePoint = 0;
    std::size_t length = DecodeUtf8Sequence(utf8, codePoint);
    if (length == 0) {
      codePoint = 0xFFFD;
      length = IllFormedLength(utf8);
    }
    utf8.remove_prefix(length);
    switch (codePoint) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (codePoint > 0xFFFF) {
      codePoint -= 0x10000;
      AppendUnicodeEscape(out, 0xD800 + (codePoint >> 10));
      AppendUnicodeEscape(out, 0xDC00 + (codePoint & 0x3FF));
    } else {
      AppendUnicodeEscape(out, codePoint);
    }
  }
  out += '"';
}

}  // namespace kalvoran
