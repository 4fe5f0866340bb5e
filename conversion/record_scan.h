#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "record_formatter.h"

namespace kalvoran {

// What a record's bytes (without line end) hold that a shape or the
// warning about split columns must look at, so that a clean record takes
// the fast path.
enum RecordMarks : unsigned {
  RECORD_CLEAN = 0,
  RECORD_HIGH_BYTES = 1,   // a byte from 0x80 on
  RECORD_SPLIT_BYTES = 2,  // ";" or a quote; with quoting also CR and LF
};

// How many words of high-byte bits a record has at most.
inline constexpr std::size_t MAX_HIGH_WORDS = (PD_2012_WIDTH + 63) / 64;

// The scans of a record of at least 16 bytes, as fast as this processor
// allows: on a plain run the scan is the one cost a record has beyond its
// copy. plain looks for ";" and quotes only, the warning's two reasons.
// shaped also looks for the bytes from 0x80 on, keeping their bits (bit n
// of word w for byte 64 w + n), so that recoding them needs no second
// look, and for CR and LF (every byte up to
// 13, told apart by the exact look at the fields that follows).
struct RecordScan {
  unsigned (*plain)(const char* record, std::size_t width) = nullptr;
  unsigned (*shaped)(const char* record, std::size_t width, std::uint64_t* highWords) = nullptr;
};
const RecordScan& RecordScanOfThisProcessor();

// Every scan this build has that this processor runs, a byte at a time
// first and the fastest last; they give the same marks and bits.
std::span<const RecordScan> RecordScansOfThisProcessor();

}  // namespace kalvoran
