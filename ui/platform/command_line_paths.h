#pragma once

#include "native_paths.h"

namespace kalvoran {

// The files and folders named on the command line, as dropping on the
// program's icon, "Öffnen mit" and a desktop entry's %F hand them over:
// full native paths in their order, to be converted as one drop. Called
// after the application object has taken its own options out of argv.
NativePaths CommandLinePaths(int argc, char** argv);

}  // namespace kalvoran
