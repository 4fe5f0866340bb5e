#pragma once

#include <algorithm>

#include "run_outcome.h"

namespace kalvoran {

inline constexpr int EXIT_ALL_WHOLE = 0;
inline constexpr int EXIT_ANSWERED = 0;  // --help or --version, shown
inline constexpr int EXIT_FAILED = 1;    // also when the log could not be written
inline constexpr int EXIT_BAD_ARGUMENTS = 2;
inline constexpr int EXIT_NOT_ALL_WHOLE = 3;

inline int ExitStatusOf(const RunOutcome& outcome) {
  if (outcome.end != RunEnd::Finished) return EXIT_FAILED;
  const bool allWhole =
      std::all_of(outcome.paths.begin(), outcome.paths.end(),
                  [](const auto& path) { return KindOf(path.outcome) == PathOutcomeKind::Whole; });
  return allWhole ? EXIT_ALL_WHOLE : EXIT_NOT_ALL_WHOLE;
}

}  // namespace kalvoran
