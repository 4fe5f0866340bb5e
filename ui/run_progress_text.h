#pragma once

#include <QString>
#include <cstdint>

#include "file_progress_text.h"
#include "run_progress.h"

namespace kalvoran {

// "Datei 3 von 7 · 42 %", the percent left out while it is not known.
QString RunProgressText(const RunProgress& progress);

// How much of the whole run is done, for the title and the task bar. A
// share that went back to the start for every file would say nothing in a
// run of many.
struct RunShare {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

// By files alone: the files before the current one and its own share, in
// hundredths of a file.
RunShare RunShareOf(const RunProgress& progress);

// "Kalvoran – 42 %" with the whole run's percent, for the title and so for
// task bars; while it is not known, the file the run is on.
QString RunProgressTitle(const RunProgress& progress, const RunShare& share);

}  // namespace kalvoran
