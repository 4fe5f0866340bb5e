#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion_log.h"
#include "placed_targets.h"
#include "platform/file_system.h"

namespace kalvoran {

// Puts the finished targets of one input in place, every kind of target
// the same way: kept back when a later input of the run is at its name,
// told when it replaces an earlier input's result, and stored on the disk
// first where it replaces a file. Keeps what that came to, also when a
// placing fails after others, so that the failure can tell which are in
// place.
class TargetPlacing final {
 public:
  TargetPlacing(FileSystem& fileSystem, PlacedTargets& placed, ConversionLog& log,
                const std::string& InFilename)
      : fileSystem_(fileSystem), placed_(placed), log_(log), inFilename_(InFilename) {}
  TargetPlacing(const TargetPlacing&) = delete;
  TargetPlacing& operator=(const TargetPlacing&) = delete;

  // Before the first target of a folder in this run: removes what killed
  // runs left staged there, and logs it.
  void Tidy(const std::string& target);

  // Target is a text target or a workbook: Path(), Records() and
  // PutInPlace(replaces). Throws what the target's PutInPlace throws.
  template <typename Target>
  void PutInPlace(Target& target) {
    if (const std::string* later = placed_.LaterInputAt(target.Path())) {
      log_.KeptForLaterInput(target.Path(), *later);
      keptForLaterInput_ = true;
      return;
    }
    // One look at the name serves both questions.
    const std::optional<FileIdentity> there = fileSystem_.IdentifyPath(target.Path());
    const bool occupied = there.has_value();
    if (const std::string* earlier =
            placed_.EarlierInputAt(target.Path(), occupied ? &*there : nullptr, inFilename_)) {
      log_.ReplacesEarlier(target.Path(), *earlier);
      replacedEarlier_ = true;
    }
    target.PutInPlace(occupied);
    placed_.Add(target.Path(), inFilename_);
    inPlace_.push_back({target.Path(), target.Records()});
  }

  // A target replaced one that an earlier input had put in place.
  bool ReplacedEarlierTarget() const { return replacedEarlier_; }
  // A target was not put in place, since a later input of the run is at
  // its name; its records are nowhere now.
  bool KeptForLaterInput() const { return keptForLaterInput_; }

  struct InPlace {
    std::string path;
    std::int64_t records;
  };
  // The targets put in place so far, in order, and their records.
  const std::vector<InPlace>& TargetsInPlace() const { return inPlace_; }
  std::int64_t RecordsPlaced() const {
    std::int64_t records = 0;
    for (const InPlace& target : inPlace_) records += target.records;
    return records;
  }

 private:
  FileSystem& fileSystem_;
  PlacedTargets& placed_;
  ConversionLog& log_;
  const std::string& inFilename_;
  bool replacedEarlier_ = false;
  bool keptForLaterInput_ = false;
  std::vector<InPlace> inPlace_;
};

}  // namespace kalvoran
