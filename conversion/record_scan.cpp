#include "record_scan.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define KALVORAN_SCAN_AVX2 1
#endif

namespace kalvoran {
namespace {

// The width of a layout is known when its scan is compiled: every load
// lies at a constant offset, the last one ends with the record (reading
// again some bytes that were seen), and the bits land in their words in
// registers, stored once.
template <std::size_t Width, std::size_t Lane>
struct ChunksOf {
  static_assert(Width >= Lane);
  static constexpr std::size_t kFull = Width / Lane;
  // The bytes after the full chunks, which the last load ends with.
  static constexpr std::size_t kRest = Width - kFull * Lane;
  static constexpr std::size_t kRestAt = Width - Lane;
};

// Puts the bits of count bytes from byte at on into words; they never
// cross a word, as every chunk starts at a multiple of its width.
inline void PutBits(std::uint64_t* words, std::size_t at, std::uint64_t bits) {
  words[at / 64] |= bits << (at % 64);
}

// The bits of the high bytes, gathered in a register and stored a word at
// a time: reading a word back that was stored in smaller pieces just
// before would stall the processor.
class HighWords {
 public:
  explicit HighWords(std::uint64_t* words) : words_(words) {}
  // The bits of the next count bytes, which never cross a word.
  void Add(std::uint64_t bits, std::size_t count) {
    word_ |= bits << used_;
    used_ += count;
    if (used_ == 64) {
      words_[stored_++] = word_;
      any_ |= word_;
      word_ = 0;
      used_ = 0;
    }
  }
  // The mark of the high bytes.
  unsigned Finish() {
    any_ |= word_;
    if (used_ > 0) words_[stored_++] = word_;
    while (stored_ < MAX_HIGH_WORDS) words_[stored_++] = 0;
    return any_ != 0 ? RECORD_HIGH_BYTES : RECORD_CLEAN;
  }

 private:
  std::uint64_t* words_;
  std::uint64_t word_ = 0;
  std::size_t used_ = 0;
  std::size_t stored_ = 0;
  std::uint64_t any_ = 0;
};

#if defined(__SSE2__)
// Sixteen bytes at a time, which every x86-64 processor does.
template <bool Shaped>
__m128i FoundSse2(__m128i bytes) {
  __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')),
                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
  if constexpr (Shaped) {
    found = _mm_or_si128(found, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
  }
  return found;
}

inline __m128i Load16(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

template <std::size_t Width>
unsigned PlainSse2(const char* record) {
  using Chunks = ChunksOf<Width, 16>;
  __m128i split = _mm_setzero_si128();
#pragma GCC unroll 32
  for (std::size_t k = 0; k < Chunks::kFull; ++k) {
    split = _mm_or_si128(split, FoundSse2<false>(Load16(record + 16 * k)));
  }
  if constexpr (Chunks::kRest > 0) {
    split = _mm_or_si128(split, FoundSse2<false>(Load16(record + Chunks::kRestAt)));
  }
  return _mm_movemask_epi8(split) != 0 ? RECORD_SPLIT_BYTES : RECORD_CLEAN;
}

template <std::size_t Width>
unsigned ShapedSse2(const char* record, std::uint64_t* highWords) {
  using Chunks = ChunksOf<Width, 16>;
  HighWords words(highWords);
  __m128i split = _mm_setzero_si128();
#pragma GCC unroll 32
  for (std::size_t k = 0; k < Chunks::kFull; ++k) {
    const __m128i bytes = Load16(record + 16 * k);
    words.Add(static_cast<unsigned>(_mm_movemask_epi8(bytes)), 16);
    split = _mm_or_si128(split, FoundSse2<true>(bytes));
  }
  if constexpr (Chunks::kRest > 0) {
    const __m128i bytes = Load16(record + Chunks::kRestAt);
    words.Add(static_cast<unsigned>(_mm_movemask_epi8(bytes)) >> (16 - Chunks::kRest),
              Chunks::kRest);
    split = _mm_or_si128(split, FoundSse2<true>(bytes));
  }
  return words.Finish() | (_mm_movemask_epi8(split) != 0 ? RECORD_SPLIT_BYTES : 0u);
}
#endif

#if KALVORAN_SCAN_AVX2
// Thirty-two bytes at a time where the processor has AVX2. One lookup by
// the low four bits of each byte gives the one byte of the set with those
// bits, or one from 0x80 on that equals no byte it is compared with (the
// lookup gives 0 for those): one compare then finds every byte of the set.
template <bool Shaped>
__attribute__((target("avx2"))) inline __m256i FoundAvx2(__m256i bytes) {
  constexpr char x = '\xFF';
  const __m256i set =
      Shaped ? _mm256_setr_epi8(x, x, '"', x, x, x, x, x, x, x, '\n', ';', x, '\r', x, x,  //
                                x, x, '"', x, x, x, x, x, x, x, '\n', ';', x, '\r', x, x)
             : _mm256_setr_epi8(x, x, '"', x, x, x, x, x, x, x, x, ';', x, x, x, x,  //
                                x, x, '"', x, x, x, x, x, x, x, x, ';', x, x, x, x);
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(set, bytes), bytes);
}

__attribute__((target("avx2"))) inline __m256i Load32(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

template <std::size_t Width>
__attribute__((target("avx2"))) unsigned PlainAvx2(const char* record) {
  using Chunks = ChunksOf<Width, 32>;
  __m256i split = _mm256_setzero_si256();
#pragma GCC unroll 16
  for (std::size_t k = 0; k < Chunks::kFull; ++k) {
    split = _mm256_or_si256(split, FoundAvx2<false>(Load32(record + 32 * k)));
  }
  if constexpr (Chunks::kRest > 0) {
    split = _mm256_or_si256(split, FoundAvx2<false>(Load32(record + Chunks::kRestAt)));
  }
  return _mm256_testz_si256(split, split) == 0 ? RECORD_SPLIT_BYTES : RECORD_CLEAN;
}

template <std::size_t Width>
__attribute__((target("avx2"))) unsigned ShapedAvx2(const char* record, std::uint64_t* highWords) {
  using Chunks = ChunksOf<Width, 32>;
  HighWords words(highWords);
  __m256i split = _mm256_setzero_si256();
#pragma GCC unroll 16
  for (std::size_t k = 0; k < Chunks::kFull; ++k) {
    const __m256i bytes = Load32(record + 32 * k);
    words.Add(static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes)), 32);
    split = _mm256_or_si256(split, FoundAvx2<true>(bytes));
  }
  if constexpr (Chunks::kRest > 0) {
    const __m256i bytes = Load32(record + Chunks::kRestAt);
    words.Add(static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes)) >> (32 - Chunks::kRest),
              Chunks::kRest);
    split = _mm256_or_si256(split, FoundAvx2<true>(bytes));
  }
  return words.Finish() | (_mm256_testz_si256(split, split) == 0 ? RECORD_SPLIT_BYTES : 0u);
}
#endif

#if KALVORAN_SCAN_AVX2
__attribute__((target("avx2"))) bool HoldsSplitBytesAvx2(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  for (; at + 128 <= size; at += 128) {
    const __m256i found =
        _mm256_or_si256(_mm256_or_si256(FoundAvx2<false>(Load32(bytes + at)),
                                        FoundAvx2<false>(Load32(bytes + at + 32))),
                        _mm256_or_si256(FoundAvx2<false>(Load32(bytes + at + 64)),
                                        FoundAvx2<false>(Load32(bytes + at + 96))));
    if (_mm256_testz_si256(found, found) == 0) return true;
  }
  for (; at < size; ++at) {
    if (bytes[at] == ';' || bytes[at] == '"') return true;
  }
  return false;
}
#endif

// Where AVX2 is missing, the C library's search is about as fast as ours.
bool HoldsSplitBytesLibrary(const char* bytes, std::size_t size) {
  return std::memchr(bytes, ';', size) != nullptr || std::memchr(bytes, '"', size) != nullptr;
}

// A byte at a time, where there is no SSE2.
template <std::size_t Width>
unsigned PlainBytes(const char* record) {
  for (std::size_t i = 0; i < Width; ++i) {
    if (record[i] == ';' || record[i] == '"') return RECORD_SPLIT_BYTES;
  }
  return RECORD_CLEAN;
}

template <std::size_t Width>
unsigned ShapedBytes(const char* record, std::uint64_t* highWords) {
  unsigned marks = RECORD_CLEAN;
  for (std::size_t i = 0; i < MAX_HIGH_WORDS; ++i) highWords[i] = 0;
  for (std::size_t i = 0; i < Width; ++i) {
    const char c = record[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      PutBits(highWords, i, 1);
      marks |= RECORD_HIGH_BYTES;
    }
    if (c == ';' || c == '"' || c == '\r' || c == '\n') marks |= RECORD_SPLIT_BYTES;
  }
  return marks;
}

struct Scans {
  std::array<RecordScan, 3> scans;
  std::size_t count = 0;
};

template <std::size_t Width>
Scans AvailableScans() {
  Scans available;
  available.scans[available.count++] = {&PlainBytes<Width>, &ShapedBytes<Width>};
#if defined(__SSE2__)
  available.scans[available.count++] = {&PlainSse2<Width>, &ShapedSse2<Width>};
#endif
#if KALVORAN_SCAN_AVX2
  if (__builtin_cpu_supports("avx2")) {
    available.scans[available.count++] = {&PlainAvx2<Width>, &ShapedAvx2<Width>};
  }
#endif
  return available;
}

const Scans* ScansOfThisProcessor(std::int32_t DateiFormatLaenge) {
  static const Scans pd2009 = AvailableScans<PD_2009_WIDTH>();
  static const Scans pd2012 = AvailableScans<PD_2012_WIDTH>();
  switch (DateiFormatLaenge) {
    case PD_2009_WIDTH:
      return &pd2009;
    case PD_2012_WIDTH:
      return &pd2012;
    default:
      return nullptr;
  }
}

}  // namespace

const RecordScan* RecordScanOfThisProcessor(std::int32_t DateiFormatLaenge) {
  const Scans* available = ScansOfThisProcessor(DateiFormatLaenge);
  return available == nullptr ? nullptr : &available->scans[available->count - 1];
}

std::span<const RecordScan> RecordScansOfThisProcessor(std::int32_t DateiFormatLaenge) {
  const Scans* available = ScansOfThisProcessor(DateiFormatLaenge);
  if (available == nullptr) return {};
  return {available->scans.data(), available->count};
}

bool HoldsSplitBytes(const char* bytes, std::size_t size) {
#if KALVORAN_SCAN_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return HoldsSplitBytesAvx2(bytes, size);
#endif
  return HoldsSplitBytesLibrary(bytes, size);
}

// Rare (a record that a scan marked), so sixteen bytes at a time suffice.
void FindSplitBytes(const char* record, std::size_t width, std::uint64_t* semicolons,
                    std::uint64_t* quotes) {
  for (std::size_t i = 0; i < MAX_HIGH_WORDS; ++i) semicolons[i] = quotes[i] = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; at + 16 <= width; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + at));
    PutBits(semicolons, at,
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')))));
    PutBits(quotes, at,
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')))));
  }
#endif
  for (; at < width; ++at) {
    if (record[at] == ';') PutBits(semicolons, at, 1);
    if (record[at] == '"') PutBits(quotes, at, 1);
  }
}

void FindQuotedBytes(const char* record, std::size_t width, std::uint64_t* quoted) {
  for (std::size_t i = 0; i < MAX_HIGH_WORDS; ++i) quoted[i] = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; at + 16 <= width; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + at));
    PutBits(quoted, at, static_cast<unsigned>(_mm_movemask_epi8(FoundSse2<true>(bytes))));
  }
#endif
  for (; at < width; ++at) {
    const char c = record[at];
    if (c == ';' || c == '"' || c == '\r' || c == '\n') PutBits(quoted, at, 1);
  }
}

}  // namespace kalvoran
