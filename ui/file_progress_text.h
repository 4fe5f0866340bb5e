#pragma once

#include <string>

#include "run_progress.h"

namespace kalvoran {

// "Datei 3 von 7".
std::string FileCountText(const RunProgress& progress);

// "Datei 3 von 7 · 42 %" (UTF-8), the percent left out while it is not
// known: what the window's drop area shows, and what the driver's status
// line begins with.
std::string FileProgressText(const RunProgress& progress);

}  // namespace kalvoran
