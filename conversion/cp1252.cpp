#include "cp1252.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalvoran {
namespace {

// Code points of 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::uint32_t CodePointOf(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// The UTF-8 bytes of every byte from 0x80 on, made once, so that a byte
// costs a lookup: its length first, then up to three bytes.
struct HighBytes {
  std::array<std::array<char, 4>, 128> sequences{};

  constexpr HighBytes() {
    for (std::size_t i = 0; i < sequences.size(); ++i) {
      const std::uint32_t codePoint = CodePointOf(static_cast<unsigned char>(0x80 + i));
      auto& sequence = sequences[i];
      if (codePoint < 0x800) {
        sequence = {2, static_cast<char>(0xC0 | (codePoint >> 6)),
                    static_cast<char>(0x80 | (codePoint & 0x3F)), 0};
      } else {
        sequence = {3, static_cast<char>(0xE0 | (codePoint >> 12)),
                    static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (codePoint & 0x3F))};
      }
    }
  }
};
constexpr HighBytes kHighBytes;

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// A byte from 0x80 on, written whole: out has room for three bytes.
char* PutHighByte(unsigned char byte, char* out) {
  const auto& sequence = kHighBytes.sequences[byte - 0x80];
  std::memcpy(out, sequence.data() + 1, 3);
  return out + sequence[0];
}

}  // namespace

const std::array<std::array<char, 4>, 128> CP1252_HIGH_AS_UTF8 = kHighBytes.sequences;

void AppendCp1252AsUtf8(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size());
  for (const char c : bytes) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
}

// Sixteen bytes are stored whole also where only some of them are ASCII:
// the room for three bytes of output per byte of input holds them, and the
// next store starts at the first byte that was not.
char* PutCp1252AsUtf8(std::string_view bytes, char* out) {
  const char* in = bytes.data();
  const char* const end = in + bytes.size();
#if defined(__SSE2__)
  while (end - in >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    if (high == 0) {
      in += 16;
      out += 16;
      continue;
    }
    const auto ascii = static_cast<std::size_t>(std::countr_zero(high));
    in += ascii;
    out = PutHighByte(static_cast<unsigned char>(*in++), out + ascii);
  }
#endif
  while (in < end) {
    if (end - in >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in, sizeof word);
      if ((word & kHighBits) == 0) {
        std::memcpy(out, in, sizeof word);
        in += sizeof word;
        out += sizeof word;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(*in++);
    out = byte < 0x80 ? (*out = static_cast<char>(byte), out + 1) : PutHighByte(byte, out);
  }
  return out;
}

}  // namespace kalvoran
