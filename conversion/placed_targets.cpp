#include "placed_targets.h"

namespace kalvoran {

const std::string* PlacedTargets::EarlierInputAt(FileSystem& fileSystem, const std::string& path,
                                                 std::string_view input) const {
  FileIdentity identity;
  if (placings_.empty() || !fileSystem.IdentifyPath(path, identity)) return nullptr;
  const auto found = placings_.find(identity);
  if (found == placings_.end()) return nullptr;
  const Placing& earlier = found->second;
  return earlier.treatment == treatment_ || earlier.input != input ? &earlier.input : nullptr;
}

void PlacedTargets::Add(FileSystem& fileSystem, const std::string& path, std::string_view input) {
  ++placedOfInput_;
  FileIdentity identity;
  if (fileSystem.IdentifyPath(path, identity)) {
    placings_.insert_or_assign(identity, Placing{std::string(input), treatment_});
  }
}

}  // namespace kalvoran
