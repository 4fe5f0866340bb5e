#pragma once

#include <cstdio>

#include "command_line.h"

namespace kalvoran {

// One drop of the request's paths, as kalvoran-run makes it: the log on
// out, the report of a failure that ended the run on err after it, with
// --json the summary last, and a status line on status (nullptr: none).
// Returns the exit status.
int RunOnConsole(const RunRequest& request, std::FILE* out, std::FILE* err, std::FILE* status);

}  // namespace kalvoran
