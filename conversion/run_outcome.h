#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion_error.h"

namespace kalvoran {

// What became of one dropped path.
enum class PathOutcome {
  ConvertedWhole,
  // Converted in part: the records before the point named were converted.
  StoppedAtShiftedRecord,
  TailReported,
  RecordRejected,  // the formatter could not make a line of a record
  InputChanged,    // another program changed the input while it was read
  // Its target replaced one that an earlier input of this run had put in
  // place.
  ReplacedEarlierTarget,
  // A target was not put in place: its name is a later path of the run.
  TargetIsLaterInput,
  // Not converted, and the run went on with the next path.
  Folder,
  EmptyName,
  NotRegularFile,  // a pipe, a device or the like
  NotPriceFile,    // too short for a single record
  NoValidFormat,   // no line end where either layout puts one
  // The run ended at this path.
  Failed,     // a failure while its records were converted
  NotOpened,  // the input could not be opened, or read for the probe
  Stopped,    // the run was stopped while its records were converted
};

enum class PathOutcomeKind { Whole, InPart, NotConverted, RunEnded };

constexpr PathOutcomeKind KindOf(PathOutcome outcome) {
  switch (outcome) {
    case PathOutcome::ConvertedWhole:
      return PathOutcomeKind::Whole;
    case PathOutcome::StoppedAtShiftedRecord:
    case PathOutcome::TailReported:
    case PathOutcome::RecordRejected:
    case PathOutcome::InputChanged:
    case PathOutcome::ReplacedEarlierTarget:
    case PathOutcome::TargetIsLaterInput:
      return PathOutcomeKind::InPart;
    case PathOutcome::Folder:
    case PathOutcome::EmptyName:
    case PathOutcome::NotRegularFile:
    case PathOutcome::NotPriceFile:
    case PathOutcome::NoValidFormat:
      return PathOutcomeKind::NotConverted;
    case PathOutcome::Failed:
    case PathOutcome::NotOpened:
    case PathOutcome::Stopped:
      return PathOutcomeKind::RunEnded;
  }
  return PathOutcomeKind::RunEnded;
}

struct PathResult {
  PathOutcome outcome = PathOutcome::ConvertedWhole;
  // Records in the target files that were put in place; for a path that
  // failed, those of the group files put in place before the failure; none
  // when it was stopped, since then nothing was.
  std::int64_t records = 0;
  // Some of its unquoted fields hold the separator or the like, so an
  // importer shifts their columns: reported, yet the file is whole.
  bool separatorInField = false;

  friend bool operator==(const PathResult&, const PathResult&) = default;
};

enum class RunEnd {
  Finished,    // the log ends with "Job done!"
  Failed,      // a path ended the run; the paths after it were not treated
  NotStarted,  // no line end is chosen
  Stopped,     // stopped on request; the paths after it were not treated
};

// The failure that ended a run, for a front end's short summary of it; the
// log has the whole line.
struct RunFailure {
  FailureCause cause = FailureCause::Other;
  std::string file;  // the file it concerns, input or target; may be empty
  FileRole role = FileRole::None;
  std::string line;  // the log line that reports it

  friend bool operator==(const RunFailure&, const RunFailure&) = default;
};

struct RunOutcome {
  RunEnd end = RunEnd::Finished;
  // One per treated path, in the order of the drop.
  std::vector<PathResult> paths;
  // Set when end is RunEnd::Failed.
  std::optional<RunFailure> failure{};

  friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

}  // namespace kalvoran
