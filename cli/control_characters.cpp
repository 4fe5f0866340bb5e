#include "control_characters.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

#if defined(__SSE2__)
// One bit for each of the sixteen bytes at text that is printable ASCII.
unsigned PrintableMask(const char* text) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // Compared as signed bytes, those from 0x80 on lie below the space.
  const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
  return static_cast<unsigned>(_mm_movemask_epi8(printable));
}
#endif

// Length of the run of printable ASCII at the start of text, sixteen or
// eight bytes at a time while none of them is anything else: in split mode
// the driver writes two log lines a record.
std::size_t PrintableAsciiPrefix(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  constexpr unsigned kAllSixteen = 0xFFFF;
  std::size_t length = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = sizeof(__m128i);
  while (text.size() - length >= kBlock) {
    const unsigned mask = PrintableMask(text.data() + length);
    if (mask != kAllSixteen) return length + static_cast<std::size_t>(std::countr_one(mask));
    length += kBlock;
  }
  // The last bytes of a line longer than a block are taken with the block
  // that ends with them, not one by one.
  if (length < text.size() && length >= kBlock) {
    const std::size_t start = text.size() - kBlock;
    const unsigned known = (1u << (length - start)) - 1;
    const unsigned mask = PrintableMask(text.data() + start) | known;
    return start + static_cast<std::size_t>(std::countr_one(mask));
  }
#endif
  while (text.size() - length >= sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + length, sizeof word);
    const std::uint64_t belowSpace = (word - kOnes * 0x20) & ~word;
    const std::uint64_t del = word ^ (kOnes * 0x7F);
    const std::uint64_t isDel = (del - kOnes) & ~del;
    if (((word | belowSpace | isDel) & kHighBits) != 0) break;
    length += sizeof word;
  }
  while (length < text.size() && IsPrintableAscii(text[length])) ++length;
  return length;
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
    if (length == 0 || codePoint < 0x20 || codePoint == 0x7F) {
      AppendByteEscape(out, static_cast<unsigned char>(utf8[0]));
      utf8.remove_prefix(1);
      continue;
    }
    // C1 controls, and the line and paragraph separators that some readers
    // break lines at.
    if ((codePoint >= 0x80 && codePoint <= 0x9F) || codePoint == 0x2028 || codePoint == 0x2029) {
      out += "\\u";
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
