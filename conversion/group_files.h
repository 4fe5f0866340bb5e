#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "target_buffer.h"
#include "target_file.h"

namespace kalvoran {

// How many group files of one input stay open at once. The fault tests make
// it small, so that their few groups also close and reopen files.
#ifdef KALVORAN_OPEN_GROUP_FILES
inline constexpr std::size_t OPEN_GROUP_FILES = KALVORAN_OPEN_GROUP_FILES;
#else
inline constexpr std::size_t OPEN_GROUP_FILES = 64;
#endif

// The group files of one input file in split mode. A group file is known by
// the identity the system gives it, not by its spelling, so that two names of
// one file (on a case-insensitive file system, through a linked folder) reach
// the same file; a group that comes back continues its file. The files used
// last stay open, each with an equal share of the run's target buffer, so
// that a change of group costs no system call.
class GroupFiles final {
 public:
  GroupFiles(FileSystem& fileSystem, TargetBuffer& buffer, std::string_view header,
             std::string_view lineEnd);
  GroupFiles(const GroupFiles&) = delete;
  GroupFiles& operator=(const GroupFiles&) = delete;

  // The group file of that name, ready for lines: still open, opened again
  // to continue, or created with its header line. The least recently used
  // file may be closed to make room. Throws ConversionError.
  TargetFile& Get(const std::string& path);

  // Flushes and closes every open file; throws "Stream-Schreibfehler" when
  // that fails. Files still open when this object goes are closed by their
  // own destructors.
  void CloseAll();

 private:
  struct GroupFile {
    std::string path;  // the name that created it
    FileIdentity identity;
    std::optional<TargetFile> open;
    std::span<char> buffer;
    std::uint64_t lastUse = 0;
  };

  GroupFile* KnownFileAt(const std::string& path);
  TargetFile& Create(const std::string& path);
  void Reopen(GroupFile& file);
  std::span<char> TakeBuffer();
  void Close(GroupFile& file);

  FileSystem& fileSystem_;
  TargetBuffer& targetBuffer_;
  const std::string_view header_;
  const std::string_view lineEnd_;
  std::deque<GroupFile> files_;  // every group file of this input; never moves one
  std::unordered_map<std::string, GroupFile*> byName_;
  std::vector<std::span<char>> freeBuffers_;
  bool buffersShared_ = false;
  std::uint64_t uses_ = 0;
};

}  // namespace kalvoran
