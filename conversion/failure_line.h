#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "conversion_error.h"
#include "run_outcome.h"

namespace kalvoran {

// How a front end lets the user try again and choose another target folder,
// in the terms of its own controls; lower case, since they continue a
// sentence.
struct WayOutWords {
  std::string_view again;
  std::string_view otherFolder;
};

// What the user reads about a failure: its message, except for running out
// of memory, whose type name would mean nothing to a user and which is told
// in the words Windows uses for it. No period at the end.
std::string FailureMessage(const std::exception& failure);

// What the user can do about a failure of that cause, as one or two
// sentences; empty where there is nothing to advise beyond the reason.
std::string WayOut(FailureCause cause, FileRole role, std::string_view path,
                   const WayOutWords& words);

// The failure as a front end sums it up: what it comes down to and the
// file it concerns (the input when it names none). No line yet.
RunFailure DescribeFailure(const std::exception& failure, std::string_view input);

// The log line of a failure that ends the run: "Wir haben ein Problem: ",
// the failure's message, then `outcome` (what became of the input's
// targets; may be empty) and the way out. "!" closes the message as the
// log always had it, unless the message ends a sentence of its own.
std::string ProblemLine(const std::exception& failure, std::string_view outcome,
                        const WayOutWords& words);

}  // namespace kalvoran
