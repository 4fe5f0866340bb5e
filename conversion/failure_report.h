#pragma once

#include <exception>
#include <string>

namespace kalvoran {

// What the user reads about a failure: its message, except for running out
// of memory, whose type name would mean nothing to a user and which is told
// in the words Windows uses for it. No period at the end.
std::string FailureMessage(const std::exception& failure);

// The text of the default report for a failure that nobody handled: the
// message of the innermost nested exception (unless that one is empty),
// with "." appended when the last character's code is above that of ".".
std::string FailureReportText(const std::exception& failure);

// The "." rule alone.
std::string WithReportPeriod(std::string text);

}  // namespace kalvoran
