#pragma once

#include <optional>
#include <string>

#include "conversion_host.h"
#include "input_file.h"
#include "placed_targets.h"
#include "platform/file_system.h"
#include "price_file_probe.h"
#include "run_outcome.h"
#include "run_progress.h"
#include "target_buffer.h"
#include "zielformat.h"

namespace kalvoran {

// Converts the records of one accepted price file into its target files,
// which collect their lines in the run's target buffer, puts them in place
// and logs what it wrote, keeping the progress's bytes current. Any failure on the way is logged as
// a problem, with what became of the input's targets and the way out, and described in `failure`;
// the outcome is then PathOutcome::Failed and the run must end. So it must after
// PathOutcome::Stopped.
PathResult ConvertRecords(ConversionHost& host, FileSystem& fileSystem, TargetBuffer& targetBuffer,
                          PlacedTargets& placed, RunProgress& progress, const TZielformat& format,
                          const ProbeResult& layout, const std::string& InFilename,
                          InputFile& input, std::optional<RunFailure>& failure);

}  // namespace kalvoran
