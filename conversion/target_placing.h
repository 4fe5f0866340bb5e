#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "conversion_log.h"
#include "placed_targets.h"
#include "platform/file_system.h"

namespace kalvoran {

// What putting an input's targets in place came to.
struct PlacingReport {
  bool replacedEarlier = false;       // a target replaced an earlier input's result
  bool keptForLaterInput = false;     // one was not put in place for a later input's sake
  std::int64_t recordsNotPlaced = 0;  // the records of those kept back
};

// Puts one finished target in place, as every kind of target goes: kept
// back when a later input of the run is at its name, told when it replaces
// an earlier input's result, and stored on the disk first where it
// replaces a file. Target is a text target or a workbook: Path(),
// Records() and PutInPlace(replaces).
template <typename Target>
void PutTargetInPlace(Target& target, FileSystem& fileSystem, PlacedTargets& placed,
                      ConversionLog& log, const std::string& input, PlacingReport& report) {
  if (const std::string* later = placed.LaterInputAt(target.Path())) {
    log.KeptForLaterInput(target.Path(), *later);
    report.keptForLaterInput = true;
    report.recordsNotPlaced += target.Records();
    return;
  }
  // One look at the name serves both questions.
  const std::optional<FileIdentity> there = fileSystem.IdentifyPath(target.Path());
  const bool occupied = there.has_value();
  if (const std::string* earlier =
          placed.EarlierInputAt(target.Path(), occupied ? &*there : nullptr, input)) {
    log.ReplacesEarlier(target.Path(), *earlier);
    report.replacedEarlier = true;
  }
  target.PutInPlace(occupied);
  placed.Add(target.Path(), input);
}

}  // namespace kalvoran
