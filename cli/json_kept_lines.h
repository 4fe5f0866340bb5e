#pragma once

#include <string>

#include "log_entry.h"

namespace kalvoran {

// Appends the JSON line of entry, byte for byte as AppendJsonLogLine writes
// it. A line that comes with a memo (the lines about a group file, two at
// every change of group) is made into the memo the first time and copied
// from it after, with only its count written in; owner tells this writer's
// memos from another observer's.
void AppendKeptJsonLogLine(std::string& out, const LogEntry& entry, const void* owner);

}  // namespace kalvoran
