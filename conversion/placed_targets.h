#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "name_places.h"
#include "platform/file_system.h"

namespace kalvoran {

// The target files this run has put in place and the inputs they came from,
// known by the file the system names and by their place, so that a later
// input's result never replaces an earlier one's unsaid: two inputs of one
// name from different folders, or names that meet on a case-insensitive
// file system. It also knows the inputs still to come, so that no target
// takes the place of one before it is read.
class PlacedTargets final {
 public:
  explicit PlacedTargets(FileSystem& fileSystem) : fileSystem_(fileSystem), places_(fileSystem) {}

  // The paths of the run, in the order they are treated.
  void ExpectInputs(std::span<const std::string> Files);
  // Starts the treatment of the path with that index among them.
  void NextInput(std::size_t index) { treatment_ = index; }

  // The other input whose result this run put at that name, or nullptr. A
  // file dropped twice replaces only its own result; one input's own
  // targets that meet at one name are told as well.
  // there: what is at the name now, nullptr for nothing.
  const std::string* EarlierInputAt(const std::string& path, const FileIdentity* there,
                                    std::string_view input);
  // The path of the run after the one being treated whose name is that
  // target's, or nullptr. A later input by another name of the same file (a
  // hard link) is safe: such a target is refused, not replaced.
  const std::string* LaterInputAt(const std::string& path);
  void Add(const std::string& path, std::string_view input);

  // The first time this run writes into the folder of path: removes what
  // processes of this program that died left staged there, and tells how
  // many files went; 0 for a folder met before.
  std::size_t TidyFolderOf(const std::string& path);

  // How the run's target folders compare names, found out once a folder.
  NamePlaces& Places() { return places_; }

 private:
  struct Placing {
    std::string input;
    std::size_t treatment;
  };
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.index * 31 + identity.volume);
    }
  };
  struct Input {
    const std::string* path;
    NamePlace folder;  // its folder, with no name
  };
  using PlaceKey = std::tuple<std::uint64_t, std::uint64_t, std::string>;
  static PlaceKey KeyOf(const NamePlace& place) {
    return {place.folder.volume, place.folder.index, place.name};
  }
  const Placing* Earlier(const std::string& path, const FileIdentity* there);

  FileSystem& fileSystem_;
  NamePlaces places_;
  std::unordered_map<FileIdentity, Placing, IdentityHash> placings_;
  std::map<PlaceKey, Placing> byPlace_;
  std::vector<Input> inputs_;
  std::vector<std::string> tidied_;  // folders, as spelled in target names
  std::size_t treatment_ = 0;
};

}  // namespace kalvoran
