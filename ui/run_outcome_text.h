#pragma once

#include <QString>
#include <cstddef>

#include "run_outcome.h"

namespace kalvoran {

// What the drop area says after a run, until the next one or a click:
// "Fertig: 3 Dateien konvertiert", "Abgebrochen: …", or for a failure the
// file and its cause in a few words. `attention` marks a run that did not
// convert every file whole, which the area shows in crimson.
struct RunOutcomeText {
  QString text;
  bool attention = false;
};

// dropped: how many paths the run was given.
RunOutcomeText DescribeRunOutcome(const RunOutcome& outcome, std::size_t dropped);

}  // namespace kalvoran
