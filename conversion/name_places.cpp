/*
 * Turns a path into a place that can be compared: the folder's identity, and the name folded as
 * that folder compares names. PlaceOf finds the folder first, then PlaceIn applies its case rule.
 * The last folder's identity and the case rule of each identified folder are kept for later calls.
 */
#include "name_places.h"

#include <algorithm>
#include <optional>

#include "platform/path_rules.h"

namespace kalvoran {

NamePlace NamePlaces::PlaceOf(const std::string& path) {
  const NamePlace folder = FolderOf(path);
  // FolderOf has just set lastFolder_ to this path's folder, so it must run first.
  return PlaceIn(folder, lastFolder_, FileNamePart(path, NATIVE_PATH_STYLE));
}

NamePlace NamePlaces::FolderOf(const std::string& path) {
  const std::string_view folder = DirectoryPart(path, NATIVE_PATH_STYLE);
  // Only an identified folder is answered from here; one the system could not tell is asked for
  // again.
  if (lastFolderPlace_.known && folder == lastFolder_) return lastFolderPlace_;
  lastFolder_.assign(folder);
  lastFolderPlace_ = NamePlace{};
  if (const std::optional<FileIdentity> identity = fileSystem_.IdentifyFolder(lastFolder_)) {
    lastFolderPlace_.known = true;
    lastFolderPlace_.folder = *identity;
  }
  return lastFolderPlace_;
}

NamePlace NamePlaces::PlaceIn(const NamePlace& folderPlace, const std::string& folder,
                              std::string_view name) {
  NamePlace place;
  place.known = folderPlace.known;
  place.folder = folderPlace.folder;
  const bool folds =
      place.known ? FoldsCase(folder, place.folder) : NATIVE_PATH_STYLE == PathStyle::Windows;
  place.name = ComparableFileName(name, folds ? PathStyle::Windows : PathStyle::Posix);
  return place;
}

// A run writes to a folder or two, so a list serves.
bool NamePlaces::FoldsCase(const std::string& folder, const FileIdentity& identity) {
  const auto known = std::find_if(folding_.begin(), folding_.end(),
                                  [&](const auto& entry) { return entry.first == identity; });
  if (known != folding_.end()) return known->second;
  const bool folds = fileSystem_.FoldsCase(folder);
  folding_.emplace_back(identity, folds);
  return folds;
}

}  // namespace kalvoran
