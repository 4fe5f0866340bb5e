#include "record_scan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define KALVORAN_SCAN_AVX2 1
#endif

namespace kalvoran {
namespace {

#if defined(__SSE2__)
// Sixteen bytes at a time, which every x86-64 processor does; also the
// last bytes after the wide steps of AVX2.
template <bool Shaped>
class Sse2Scan {
 public:
  explicit Sse2Scan(std::uint16_t* highMasks) : highMasks_(highMasks) {}

  // The bytes from at to width, at least 16 from the start of record.
  void Rest(const char* record, std::size_t at, std::size_t width) {
    for (; at + 16 <= width; at += 16) Step(record + at, 0);
    // The last bytes, read with some that were seen, whose bits are dropped.
    if (at < width) Step(record + width - 16, static_cast<unsigned>(16 - (width - at)));
  }
  unsigned Marks() const {
    return (_mm_movemask_epi8(high_) != 0 ? RECORD_HIGH_BYTES : 0u) |
           (_mm_movemask_epi8(split_) != 0 ? RECORD_SPLIT_BYTES : 0u);
  }

  std::uint16_t* highMasks_;

 private:
  void Step(const char* at, unsigned shift) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')),
                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    if constexpr (Shaped) {
      high_ = _mm_or_si128(high_, bytes);
      *highMasks_++ =
          static_cast<std::uint16_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes)) >> shift);
      found = _mm_or_si128(found, _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(13)), bytes));
    }
    split_ = _mm_or_si128(split_, found);
  }

  __m128i high_ = _mm_setzero_si128();
  __m128i split_ = _mm_setzero_si128();
};

template <bool Shaped>
unsigned ScanSse2(const char* record, std::size_t width, std::uint16_t* highMasks) {
  Sse2Scan<Shaped> scan(highMasks);
  scan.Rest(record, 0, width);
  return scan.Marks();
}
#endif

#if KALVORAN_SCAN_AVX2
// Thirty-two bytes at a time where the processor has AVX2, which halves
// the scan; the last bytes go as with SSE2.
template <bool Shaped>
__attribute__((target("avx2"))) unsigned ScanAvx2(const char* record, std::size_t width,
                                                  std::uint16_t* highMasks) {
  __m256i high = _mm256_setzero_si256();
  __m256i split = _mm256_setzero_si256();
  std::size_t at = 0;
  for (; at + 32 <= width; at += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + at));
    __m256i found = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(';')),
                                    _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')));
    if constexpr (Shaped) {
      high = _mm256_or_si256(high, bytes);
      const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(bytes));
      *highMasks++ = static_cast<std::uint16_t>(mask);
      *highMasks++ = static_cast<std::uint16_t>(mask >> 16);
      found = _mm256_or_si256(
          found, _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(13)), bytes));
    }
    split = _mm256_or_si256(split, found);
  }
  Sse2Scan<Shaped> rest(highMasks);
  rest.Rest(record, at, width);
  return rest.Marks() | (_mm256_movemask_epi8(high) != 0 ? RECORD_HIGH_BYTES : 0u) |
         (_mm256_movemask_epi8(split) != 0 ? RECORD_SPLIT_BYTES : 0u);
}
#endif

// A byte at a time, where there is no SSE2.
template <bool Shaped>
unsigned ScanBytes(const char* record, std::size_t width, std::uint16_t* highMasks) {
  unsigned marks = RECORD_CLEAN;
  if constexpr (Shaped) std::fill_n(highMasks, (width + 15) / 16, std::uint16_t{0});
  for (std::size_t i = 0; i < width; ++i) {
    const auto byte = static_cast<unsigned char>(record[i]);
    if (byte == ';' || byte == '"') marks |= RECORD_SPLIT_BYTES;
    if constexpr (!Shaped) continue;
    if (byte <= 13) marks |= RECORD_SPLIT_BYTES;
    if (byte >= 0x80) {
      marks |= RECORD_HIGH_BYTES;
      highMasks[i / 16] = static_cast<std::uint16_t>(highMasks[i / 16] | (1u << (i % 16)));
    }
  }
  return marks;
}

template <unsigned (*Scan)(const char*, std::size_t, std::uint16_t*)>
unsigned Plain(const char* record, std::size_t width) {
  return Scan(record, width, nullptr);
}

RecordScan ChooseScan() {
#if KALVORAN_SCAN_AVX2
  if (__builtin_cpu_supports("avx2")) return {&Plain<&ScanAvx2<false>>, &ScanAvx2<true>};
#endif
#if defined(__SSE2__)
  return {&Plain<&ScanSse2<false>>, &ScanSse2<true>};
#else
  return {&Plain<&ScanBytes<false>>, &ScanBytes<true>};
#endif
}

}  // namespace

const RecordScan& RecordScanOfThisProcessor() {
  static const RecordScan scan = ChooseScan();
  return scan;
}

}  // namespace kalvoran
