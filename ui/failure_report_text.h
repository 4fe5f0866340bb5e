#pragma once

#include <exception>
#include <string>

namespace kalvoran {

// The text of the default report for a failure that nobody handled: the
// message of the innermost nested exception (unless that one is empty),
// with "." appended when the last character's code is above that of ".".
// The driver reports such a failure in the same words.
std::string FailureReportText(const std::exception& failure);

// The "." rule alone.
std::string WithReportPeriod(std::string text);

}  // namespace kalvoran
