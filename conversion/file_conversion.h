#pragma once

#include <optional>

#include "file_job.h"
#include "run_outcome.h"

namespace kalvoran {

// Converts the records of one accepted price file into its target files,
// which collect their lines in the run's target buffer, puts them in place
// and logs what it wrote, keeping the progress's bytes current. Any failure
// on the way is logged as a problem, with what became of the input's targets
// and the way out, and described in `failure`; the outcome is then
// PathOutcome::Failed, with the records of the targets that were put in
// place before it, and the run must end. So it must after
// PathOutcome::Stopped.
PathResult ConvertRecords(const FileJob& job, std::optional<RunFailure>& failure);

}  // namespace kalvoran
