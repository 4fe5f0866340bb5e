#include "printable_ascii.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalvoran {
namespace {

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

}  // namespace

std::size_t PrintableAsciiPrefix(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t length = 0;
#if defined(__SSE2__)
  constexpr unsigned kAllSixteen = 0xFFFF;
  constexpr std::size_t kBlock = sizeof(__m128i);
  while (text.size() - length >= kBlock) {
    const unsigned mask = PrintableMask(text.data() + length);
    if (mask != kAllSixteen) return length + static_cast<std::size_t>(std::countr_one(mask));
    length += kBlock;
  }
  // The last bytes of a text longer than a block are taken with the block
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

}  // namespace kalvoran
