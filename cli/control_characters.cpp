/*
 * Rewrites text so that it stays on one line, by turns copying a printable run whole and decoding
 * the single sequence that ended the run. A backslash already in the text passes unchanged, so the
 * escapes cannot be turned back with certainty.
 */
#include "control_characters.h"

#include <cstdint>

#include "printable_ascii.h"
#include "utf8.h"

namespace kalvoran {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendByteEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
  }
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view utf8) {
  while (!utf8.empty()) {
    // Most of a log is printable ASCII: copy such runs whole.
    const std::size_t plain = PrintableAsciiPrefix(utf8);
    out.append(utf8.data(), plain);
    utf8.remove_prefix(plain);
    if (utf8.empty()) return;

    std::uint32_t codePoint = 0;
    const std::size_t length = DecodeUtf8Sequence(utf8, codePoint);
    // One byte is taken here: the full length of a C0 control or DEL, while after a byte that does
    // not decode the next one is tried afresh.
    if (length == 0 || codePoint < 0x20 || codePoint == 0x7F) {
      AppendByteEscape(out, static_cast<unsigned char>(utf8[0]));
      utf8.remove_prefix(1);
      continue;
    }
    // C1 controls, and the line and paragraph separators that some readers
    // break lines at.
    if ((codePoint >= 0x80 && codePoint <= 0x9F) || codePoint == 0x2028 || codePoint == 0x2029) {
      out += "\\u";
      // Four hex digits are enough, as these code points stay below 0x10000: U+0085 gives 0, 0, 8,
      // 5.
      for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(codePoint >> shift) & 0xF];
    } else {
      out.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
}

std::string EscapeControlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendEscaped(out, utf8);
  return out;
}

}  // namespace kalvoran
