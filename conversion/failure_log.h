#pragma once

#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "run_observer.h"
#include "run_outcome.h"

namespace kalvoran {

// Logs the failure that ends the run as its problem line, with what became
// of the input's targets (`outcome`, may be empty) and the way out, and
// gives the failure as a front end sums it up.
RunFailure LogFailure(RunObserver& observer, const std::exception& failure,
                      const std::string& input, std::string_view outcome);

// Names every path a failure kept from being treated, so that none is taken
// for converted.
void LogNotTreated(RunObserver& observer, std::span<const std::string> paths);

}  // namespace kalvoran
