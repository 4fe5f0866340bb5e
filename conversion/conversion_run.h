#pragma once

#include <span>
#include <string>
#include <utility>

#include "conversion_error.h"
#include "conversion_host.h"
#include "platform/file_system.h"
#include "run_outcome.h"

namespace kalvoran {

// How a run that an input could not be opened ended: what() is the report
// for the user, Outcome() what the run did up to there.
class InputNotOpenedError final : public ConversionError {
 public:
  InputNotOpenedError(const ConversionError& cause, RunOutcome outcome)
      : ConversionError(cause), outcome_(std::move(outcome)) {}
  const RunOutcome& Outcome() const { return outcome_; }

 private:
  RunOutcome outcome_;
};

// One drop: converts the dropped paths in order, reports every step in the
// host's log and returns what became of each path once the run is over.
// Failures inside a file's records end the run with a log line; an input
// that cannot be opened ends it by throwing InputNotOpenedError after the
// clean-up, and the paths after it are not treated.
RunOutcome DropTarget1DragDrop(ConversionHost& host, std::span<const std::string> Files,
                               FileSystem& fileSystem = NativeFileSystem());

}  // namespace kalvoran
