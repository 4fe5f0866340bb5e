#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_system.h"

namespace kalvoran {

// The target files this run has put in place and the inputs they came from,
// known by the file the system names, so that a later input's result never
// replaces an earlier one's unsaid: two inputs of one name from different
// folders, or names that meet on a case-insensitive file system.
class PlacedTargets final {
 public:
  // Starts the treatment of the next input.
  void NextInput() {
    ++treatment_;
    placedOfInput_ = 0;
  }
  // How many targets the input being treated has put in place so far.
  int PlacedOfInput() const { return placedOfInput_; }

  // The other input whose result this run put at that name, or nullptr. A
  // file dropped twice replaces only its own result; one input's own
  // targets that meet at one name are told as well.
  const std::string* EarlierInputAt(FileSystem& fileSystem, const std::string& path,
                                    std::string_view input) const;
  void Add(FileSystem& fileSystem, const std::string& path, std::string_view input);

 private:
  struct Placing {
    std::string input;
    unsigned treatment;
  };
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.index * 31 + identity.volume);
    }
  };
  std::unordered_map<FileIdentity, Placing, IdentityHash> placings_;
  unsigned treatment_ = 0;
  int placedOfInput_ = 0;
};

}  // namespace kalvoran
