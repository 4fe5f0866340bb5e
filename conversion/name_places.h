#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace kalvoran {

// Where a file will stand: its folder as the system knows it, and its name
// as that folder's file system compares names. Two spellings that the
// system takes for one name have one place, so that one file cannot
// silently take the place of the other.
struct NamePlace {
  bool known = false;  // false when the system could not tell the folder
  FileIdentity folder;
  std::string name;
  friend bool operator==(const NamePlace&, const NamePlace&) = default;
};

// Finds the places of names, asking the file system of each folder once how
// it compares names: a USB stick with FAT or exFAT takes "A.csv" and "a.csv"
// for one name on Linux as well, and tells no inode that would show it.
class NamePlaces final {
 public:
  explicit NamePlaces(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

  NamePlace PlaceOf(const std::string& path);
  // The folder part of a place: the folder as the system knows it, no name.
  NamePlace FolderOf(const std::string& path);
  // The place that a name would have in the folder of another place.
  NamePlace PlaceIn(const NamePlace& folderPlace, const std::string& folder, std::string_view name);

 private:
  bool FoldsCase(const std::string& folder, const FileIdentity& identity);

  FileSystem& fileSystem_;
  // The folder last asked for, as spelled: a run writes mostly into one, and
  // a drop of many small files would pay a call a name for it.
  std::string lastFolder_;
  NamePlace lastFolderPlace_;
  std::vector<std::pair<FileIdentity, bool>> folding_;  // by folder, as found out
};

}  // namespace kalvoran
