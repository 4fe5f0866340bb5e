#include "record_scan.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define KALVORAN_SCAN_AVX2 1
#endif

namespace kalvoran {
namespace {

// The bits of the high bytes, gathered in a register and stored a word at
// a time: reading a word back that was stored in smaller pieces just
// before would stall the processor.
class HighWords {
 public:
  explicit HighWords(std::uint64_t* words) : words_(words) {}
  // The bits of the next count bytes; they never cross a word.
  void Add(std::uint64_t bits, unsigned count) {
    word_ |= bits << used_;
    used_ += count;
    if (used_ == 64) {
      *words_++ = word_;
      word_ = 0;
      used_ = 0;
    }
  }
  void Finish() {
    if (used_ > 0) *words_ = word_;
  }

 private:
  std::uint64_t* words_;
  std::uint64_t word_ = 0;
  unsigned used_ = 0;
};

#if defined(__SSE2__)
// Sixteen bytes at a time, which every x86-64 processor does; also the
// last bytes after the wide steps of AVX2.
template <bool Shaped>
class Sse2Scan {
 public:
  explicit Sse2Scan(HighWords& highWords) : highWords_(highWords) {}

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

  HighWords& highWords_;

 private:
  void Step(const char* at, unsigned shift) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')),
                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    if constexpr (Shaped) {
      high_ = _mm_or_si128(high_, bytes);
      highWords_.Add(static_cast<unsigned>(_mm_movemask_epi8(bytes)) >> shift, 16 - shift);
      found = _mm_or_si128(found, _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(13)), bytes));
    }
    split_ = _mm_or_si128(split_, found);
  }

  __m128i high_ = _mm_setzero_si128();
  __m128i split_ = _mm_setzero_si128();
};

template <bool Shaped>
unsigned ScanSse2(const char* record, std::size_t width, std::uint64_t* highWords) {
  HighWords words(highWords);
  Sse2Scan<Shaped> scan(words);
  scan.Rest(record, 0, width);
  if constexpr (Shaped) words.Finish();
  return scan.Marks();
}
#endif

#if KALVORAN_SCAN_AVX2
// Thirty-two bytes at a time where the processor has AVX2, which halves
// the scan; the last bytes go as with SSE2.
template <bool Shaped>
__attribute__((target("avx2"))) unsigned ScanAvx2(const char* record, std::size_t width,
                                                  std::uint64_t* highWords) {
  HighWords words(highWords);
  __m256i high = _mm256_setzero_si256();
  __m256i split = _mm256_setzero_si256();
  std::size_t at = 0;
  for (; at + 32 <= width; at += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + at));
    __m256i found = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(';')),
                                    _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')));
    if constexpr (Shaped) {
      high = _mm256_or_si256(high, bytes);
      words.Add(static_cast<unsigned>(_mm256_movemask_epi8(bytes)), 32);
      found = _mm256_or_si256(
          found, _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(13)), bytes));
    }
    split = _mm256_or_si256(split, found);
  }
  Sse2Scan<Shaped> rest(words);
  rest.Rest(record, at, width);
  if constexpr (Shaped) words.Finish();
  return rest.Marks() | (_mm256_movemask_epi8(high) != 0 ? RECORD_HIGH_BYTES : 0u) |
         (_mm256_movemask_epi8(split) != 0 ? RECORD_SPLIT_BYTES : 0u);
}
#endif

// A byte at a time, where there is no SSE2.
template <bool Shaped>
unsigned ScanBytes(const char* record, std::size_t width, std::uint64_t* highWords) {
  unsigned marks = RECORD_CLEAN;
  if constexpr (Shaped) std::fill_n(highWords, (width + 63) / 64, std::uint64_t{0});
  for (std::size_t i = 0; i < width; ++i) {
    const auto byte = static_cast<unsigned char>(record[i]);
    if (byte == ';' || byte == '"') marks |= RECORD_SPLIT_BYTES;
    if constexpr (!Shaped) continue;
    if (byte <= 13) marks |= RECORD_SPLIT_BYTES;
    if (byte >= 0x80) {
      marks |= RECORD_HIGH_BYTES;
      highWords[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
  return marks;
}

template <unsigned (*Scan)(const char*, std::size_t, std::uint64_t*)>
unsigned Plain(const char* record, std::size_t width) {
  return Scan(record, width, nullptr);
}

struct Scans {
  std::array<RecordScan, 3> scans;
  std::size_t count = 0;
};

Scans AvailableScans() {
  Scans available;
  available.scans[available.count++] = {&Plain<&ScanBytes<false>>, &ScanBytes<true>};
#if defined(__SSE2__)
  available.scans[available.count++] = {&Plain<&ScanSse2<false>>, &ScanSse2<true>};
#endif
#if KALVORAN_SCAN_AVX2
  if (__builtin_cpu_supports("avx2")) {
    available.scans[available.count++] = {&Plain<&ScanAvx2<false>>, &ScanAvx2<true>};
  }
#endif
  return available;
}

const Scans& ScansOfThisProcessor() {
  static const Scans scans = AvailableScans();
  return scans;
}

}  // namespace

const RecordScan& RecordScanOfThisProcessor() {
  const Scans& available = ScansOfThisProcessor();
  return available.scans[available.count - 1];
}

std::span<const RecordScan> RecordScansOfThisProcessor() {
  const Scans& available = ScansOfThisProcessor();
  return {available.scans.data(), available.count};
}

}  // namespace kalvoran
