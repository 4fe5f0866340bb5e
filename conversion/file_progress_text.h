#pragma once

#include <string>

#include "run_progress.h"

namespace kalvoran {

// How far the current file is, in whole percent rounded down, so 100 only
// once it is done; -1 while its size is not known or it has none.
int FilePercent(const RunProgress& progress);

// "Datei 3 von 7".
std::string FileCountText(const RunProgress& progress);

// "Datei 3 von 7 · 42 %" (UTF-8), the percent left out while it is not
// known: what the window and the driver's status line both begin with.
std::string FileProgressText(const RunProgress& progress);

}  // namespace kalvoran
