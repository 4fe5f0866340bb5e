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

}  // namespace kalvoran
