#pragma once

#include <cstddef>

namespace kalvoran {

// Input and target files move their bytes in blocks of this size. The fuzz
// build makes it small, so that short inputs cross refills and flushes.
#ifdef KALVORAN_IO_BUFFER_BYTES
inline constexpr std::size_t IO_BUFFER_SIZE = KALVORAN_IO_BUFFER_BYTES;
#else
inline constexpr std::size_t IO_BUFFER_SIZE = std::size_t{1} << 20;
#endif

// The page size of the systems we run on. A write that ends on a page
// boundary of its file leaves no page half-filled for the next write to the
// file to complete, which costs the system more than the bytes: with 100
// group files written in turns, a tenth of a split run's time.
inline constexpr std::size_t WRITE_ALIGNMENT = 4096;

}  // namespace kalvoran
