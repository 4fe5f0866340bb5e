#pragma once

#include <span>
#include <string>
#include <string_view>

#include "log_entry.h"
#include "run_outcome.h"

namespace kalvoran {

// Appends one line of JSON Lines, "\n" included, for one log line. Every
// character outside ASCII is written as \u escape, so the output is safe for
// any terminal and code page and gives the exact text back; bytes that are
// no UTF-8 become U+FFFD.
void AppendJsonLogLine(std::string& out, const LogEntry& entry);

// The last line: counts per outcome, the run's end and exit status, and
// every path with its outcome. failure is the report of a failure that
// ended the run outside the log, if any.
std::string JsonSummaryLine(const RunOutcome& outcome, std::span<const std::string> paths,
                            int exitStatus, std::string_view failure);

}  // namespace kalvoran
