#pragma once

#include <string>

#include "input_file.h"
#include "placed_targets.h"
#include "platform/file_system.h"
#include "price_file_probe.h"
#include "run_observer.h"
#include "run_progress.h"
#include "target_buffer.h"
#include "target_folder.h"
#include "zielformat.h"

namespace kalvoran {

// What converting one accepted input works with: the parts of the run that
// all its inputs share, and this input with what the probe found in it.
// Borrowed, for as long as the input's conversion lasts.
struct FileJob {
  RunObserver& observer;
  const TargetFolder& folder;
  FileSystem& fileSystem;
  TargetBuffer& targetBuffer;
  PlacedTargets& placed;
  RunProgress& progress;
  const TZielformat& format;
  const ProbeResult& layout;
  const std::string& InFilename;
  InputFile& input;
};

}  // namespace kalvoran
