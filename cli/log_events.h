#pragma once

#include <string_view>

#include "log_entry.h"

namespace kalvoran {

// The event's name in JSON Lines.
std::string_view EventName(LogEvent event);

// True for the lines that report a path not converted or not whole, or a
// failure.
bool ReportsTrouble(LogEvent event);

// True for the lines about one dropped path, which name it even when it is
// empty.
bool NamesInput(LogEvent event);

}  // namespace kalvoran
