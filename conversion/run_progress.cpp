#include "run_progress.h"

#include <algorithm>

namespace kalvoran {

int FilePercent(const RunProgress& progress) {
  if (progress.fileBytes <= 0) return -1;
  const std::int64_t done = std::clamp<std::int64_t>(progress.fileBytesDone, 0, progress.fileBytes);
  // Whole numbers: a double misses whole percents (29 of 100 came out as 28).
  // Done times 100 would overflow only past 92 PB.
  return static_cast<int>(done * 100 / progress.fileBytes);
}

}  // namespace kalvoran
