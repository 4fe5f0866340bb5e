#pragma once

#include <cstddef>
#include <cstdint>

namespace kalvoran {

// How far a run is. The run keeps it current as it goes, at the cost of a
// store per record; a front end reads it whenever it likes to show it, on
// the run's own thread.
struct RunProgress {
  std::size_t file = 0;  // the path being treated, from 1; 0 before the first
  std::size_t files = 0;
  std::int64_t fileBytes = 0;      // the size of its input, once opened
  std::int64_t fileBytesDone = 0;  // of its records converted so far
};

// How far the current file is, in whole percent rounded down, so 100 only
// once it is done; -1 while its size is not known or it has none.
int FilePercent(const RunProgress& progress);

}  // namespace kalvoran
