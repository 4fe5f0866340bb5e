#pragma once

#include <span>
#include <string>

#include "conversion_host.h"
#include "platform/file_system.h"

namespace kalvoran {

// One drop: converts the dropped paths in order and reports every step in
// the host's log. Returns when the run is over. Failures inside a file's
// records end the run with a log line; an input that cannot be opened ends
// it by throwing ConversionError after the clean-up, and the paths after it
// are not treated.
void DropTarget1DragDrop(ConversionHost& host, std::span<const std::string> Files,
                         FileSystem& fileSystem = NativeFileSystem());

}  // namespace kalvoran
