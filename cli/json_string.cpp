#include "json_string.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool IsPlain(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

#if defined(__SSE2__)
// One bit for each of the sixteen bytes at text that a JSON string holds as
// it stands.
unsigned PlainMask(const char* text) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // Compared as signed bytes, those from 0x80 on lie below the space.
  const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
  const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
}
#endif

// Length of the run at the start of text that needs no escape, sixteen
// bytes at a time: the log of a split run is mostly such runs, two lines a
// record.
std::size_t PlainPrefix(std::string_view text) {
  std::size_t length = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = sizeof(__m128i);
  constexpr unsigned kAllSixteen = 0xFFFF;
  while (text.size() - length >= kBlock) {
    const unsigned mask = PlainMask(text.data() + length);
    if (mask != kAllSixteen) return length + static_cast<std::size_t>(std::countr_one(mask));
    length += kBlock;
  }
  // The last bytes of a text longer than a block are taken with the block
  // that ends with them.
  if (length < text.size() && length >= kBlock) {
    const std::size_t start = text.size() - kBlock;
    const unsigned known = (1u << (length - start)) - 1;
    const unsigned mask = PlainMask(text.data() + start) | known;
    return start + static_cast<std::size_t>(std::countr_one(mask));
  }
#endif
  while (length < text.size() && IsPlain(text[length])) ++length;
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  while (!utf8.empty()) {
    const std::size_t plain = PlainPrefix(utf8);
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
