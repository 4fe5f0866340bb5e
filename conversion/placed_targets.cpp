/*
 * Records which input each target came from, under two keys: the file's identity and its place. A
 * new target's name can then be checked against earlier results and against inputs still to come.
 * ExpectInputs sets the list, and NextInput the index that Add stamps on each placing and both
 * checks compare with.
 */
#include "placed_targets.h"

#include <optional>

#include "platform/path_rules.h"

namespace kalvoran {

void PlacedTargets::ExpectInputs(std::span<const std::string> Files) {
  inputs_.clear();
  inputs_.reserve(Files.size());
  for (const std::string& path : Files) {
    Input& input = inputs_.emplace_back();
    // Only the address is kept, so the strings behind Files must outlive the checks.
    input.path = &path;
    input.folder = places_.FolderOf(path);
  }
}

const PlacedTargets::Placing* PlacedTargets::Earlier(const std::string& path,
                                                     const FileIdentity* there) {
  if (placings_.empty()) return nullptr;
  if (there != nullptr) {
    if (const auto found = placings_.find(*there); found != placings_.end()) return &found->second;
  }
  // A file replaced since Add may have a new identity; its place still finds the entry.
  const NamePlace place = places_.PlaceOf(path);
  if (!place.known) return nullptr;
  const auto found = byPlace_.find(KeyOf(place));
  return found == byPlace_.end() ? nullptr : &found->second;
}

const std::string* PlacedTargets::EarlierInputAt(const std::string& path, const FileIdentity* there,
                                                 std::string_view input) {
  const Placing* earlier = Earlier(path, there);
  if (earlier == nullptr) return nullptr;
  // Example: one path dropped at indexes 0 and 2. At 2 the earlier placing has treatment 0 and the
  // same input, so the answer is nullptr.
  return earlier->treatment == treatment_ || earlier->input != input ? &earlier->input : nullptr;
}

// Places are compared: a linked folder shows in the folder's identity, a
// spelling that a case-insensitive file system takes for the same name in
// the name.
const std::string* PlacedTargets::LaterInputAt(const std::string& path) {
  if (treatment_ + 1 >= inputs_.size()) return nullptr;
  const std::string folder(DirectoryPart(path, NATIVE_PATH_STYLE));
  const NamePlace place = places_.PlaceOf(path);
  for (std::size_t i = treatment_ + 1; i < inputs_.size(); ++i) {
    const Input& input = inputs_[i];
    if (!place.known || !input.folder.known || input.folder.folder != place.folder) continue;
    // The input's name is folded by the target folder's rule, so the two names compare alike.
    const NamePlace named =
        places_.PlaceIn(place, folder, FileNamePart(*input.path, NATIVE_PATH_STYLE));
    if (named.name == place.name) return input.path;
  }
  return nullptr;
}

void PlacedTargets::Add(const std::string& path, std::string_view input) {
  const Placing placing{std::string(input), treatment_};
  if (const std::optional<FileIdentity> identity = fileSystem_.IdentifyPath(path)) {
    placings_.insert_or_assign(*identity, placing);
  }
  const NamePlace place = places_.PlaceOf(path);
  if (place.known) byPlace_.insert_or_assign(KeyOf(place), placing);
}

std::size_t PlacedTargets::TidyFolderOf(const std::string& path) {
  const std::string_view folder = DirectoryPart(path, NATIVE_PATH_STYLE);
  for (const std::string& tidied : tidied_) {
    if (tidied == folder) return 0;
  }
  // Noted before the removal, so the next target in this folder returns 0 without a second sweep.
  tidied_.emplace_back(folder);
  return fileSystem_.RemoveAbandonedStaging(tidied_.back());
}

}  // namespace kalvoran
