#pragma once

#include <span>
#include <string>

#include "platform/file_system.h"
#include "run_observer.h"
#include "run_outcome.h"
#include "target_folder.h"
#include "zielformat.h"

namespace kalvoran {

// Converts the paths in order into the folder's directory, with the
// settings of `format`: a snapshot the caller takes at the start of the
// run. Reports every step to the observer and returns what became of each
// path once the run is over. A format without line end starts nothing. A
// failure (a target that cannot be written, an input that cannot be opened
// or read) ends the run with a log line that names the file, the reason
// and the way out, and a line for every path after it, which is not
// treated.
RunOutcome ConvertPaths(TZielformat format, TargetFolder& folder,
                        std::span<const std::string> paths, RunObserver& observer,
                        FileSystem& fileSystem = NativeFileSystem());

}  // namespace kalvoran
