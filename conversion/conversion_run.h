#pragma once

#include <span>
#include <string>

#include "conversion_error.h"
#include "conversion_host.h"
#include "platform/file_system.h"
#include "run_outcome.h"

namespace kalvoran {

// One drop: converts the dropped paths in order, reports every step in the
// host's log and returns what became of each path once the run is over.
// A failure (a target that cannot be written, an input that cannot be
// opened or read) ends the run with a log line that names the file, the
// reason and the way out, and a line for every path after it, which is not
// treated.
RunOutcome DropTarget1DragDrop(ConversionHost& host, std::span<const std::string> Files,
                               FileSystem& fileSystem = NativeFileSystem());

}  // namespace kalvoran
