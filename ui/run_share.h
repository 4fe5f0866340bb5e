#pragma once

#include <cstdint>
#include <vector>

#include "drop_target.h"
#include "run_progress.h"
#include "run_progress_text.h"

namespace kalvoran {

// How much of a whole run is done, for the title and the task bar: the
// bytes of all its files, their sizes taken once at its start, so that the
// share grows steadily over a run of many files and never falls back, not
// even for a file that changes its size meanwhile. Without sizes (or with
// nothing but empty files) it counts files instead.
class RunShareMeter {
 public:
  RunShareMeter() = default;
  explicit RunShareMeter(std::vector<std::int64_t> sizes);

  // The sizes of the paths as they are now: 0 for a folder, a special file
  // or a path that names nothing. Opens nothing, so nothing can wait here.
  static std::vector<std::int64_t> SizesOf(const NativePaths& paths);

  RunShare Of(const RunProgress& progress);

 private:
  std::vector<std::int64_t> sizes_;
  // The bytes of the files before each one.
  std::vector<std::uint64_t> before_;
  std::uint64_t total_ = 0;
  RunShare shown_;
};

// Whole percent, rounded down; -1 while there is no total.
int RunPercent(const RunShare& share);

}  // namespace kalvoran
