#pragma once

#include <QString>
#include <cstdint>

#include "file_progress_text.h"
#include "run_progress.h"

namespace kalvoran {

// "Datei 3 von 7 · 42 %", the percent left out while it is not known.
QString RunProgressText(const RunProgress& progress);

// "Kalvoran – 42 %", for the title and so for the task bar; while the
// percent is not known, the file it is on.
QString RunProgressTitle(const RunProgress& progress);

// How much of the whole run is done, for a bar: the files before the
// current one and its own share, in hundredths of a file. A bar that went
// back to the start for every file would say nothing in a run of many.
struct RunShare {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};
RunShare RunShareOf(const RunProgress& progress);

}  // namespace kalvoran
