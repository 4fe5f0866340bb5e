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
  RECORD_SPLIT_BYTES = 2,  // ";" or a quote; in the shaped scan also CR and LF
};

// How many words of bits a record has at most.
inline constexpr std::size_t MAX_HIGH_WORDS = (PD_2012_WIDTH + 63) / 64;

// Bit n of word w for byte 64 w + n of a record; the words past its width
// stay 0.
using RecordBits = std::uint64_t[MAX_HIGH_WORDS];

// The scans of a complete record of one layout, as fast as this processor
// allows: on a plain run the scan is the one cost a record has beyond its
// copy. plain looks for ";" and quotes only, the warning's two reasons.
// shaped also looks for CR and LF, which need quotes too, and keeps the
// bits of the bytes from 0x80 on, so that recoding them needs no second
// look.
struct RecordScan {
  unsigned (*plain)(const char* record) = nullptr;
  unsigned (*shaped)(const char* record, std::uint64_t* highWords) = nullptr;
};
// nullptr for an unknown width.
const RecordScan* RecordScanOfThisProcessor(std::int32_t DateiFormatLaenge);

// Every scan of the layout this build has that this processor runs, a
// byte at a time first and the fastest last; they give the same marks and
// bits.
std::span<const RecordScan> RecordScansOfThisProcessor(std::int32_t DateiFormatLaenge);

// Whether bytes hold a ";" or a quote anywhere. A block of the input that
// holds neither lets all its records skip the warning's scan; the block is
// looked at by the thread that read it, while its bytes are still in that
// core's cache, and off the record loop's way.
bool HoldsSplitBytes(const char* bytes, std::size_t size);

// The bits of a record's ";" and quotes, for the exact look at its fields
// once a scan found one of them.
void FindSplitBytes(const char* record, std::size_t width, std::uint64_t* semicolons,
                    std::uint64_t* quotes);

// The bits of the bytes that put a field in quotes: ";", quote, CR and LF.
void FindQuotedBytes(const char* record, std::size_t width, std::uint64_t* quoted);

}  // namespace kalvoran
