#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io_buffer_size.h"
#include "platform/file_system.h"
#include "target_buffer.h"
#include "target_file.h"

namespace kalvoran {

// The most group files of one input open at once: every two-digit code and
// then some, each with a share of the target buffer that still holds a dozen
// lines. The fault tests make it small, so that their few groups also close
// and reopen files.
#ifdef KALVORAN_OPEN_GROUP_FILES
inline constexpr std::size_t MAX_OPEN_GROUP_FILES = KALVORAN_OPEN_GROUP_FILES;
#else
inline constexpr std::size_t MAX_OPEN_GROUP_FILES = 256;
#endif

// What each open group file gets of the target buffer at least: writes of
// this size keep the many files about as cheap to fill as one.
inline constexpr std::size_t GROUP_BUFFER_SHARE = IO_BUFFER_SIZE / 16;

// Descriptors left to the rest of the process (input, console, window).
inline constexpr std::size_t FILES_KEPT_FOR_OTHERS = 64;

// The group files of one input file in split mode. A group file is known by
// the identity the system gives it, not by its spelling, so that two names of
// one file (on a case-insensitive file system, through a linked folder) reach
// the same file; a group that comes back continues its file. Every group
// stays open, with an equal share of the run's target buffer, so that a
// change of group costs no system call; only an input with more groups than
// may be open at once has its least recently used file closed for a new one.
class GroupFiles final {
 public:
  // maxOpen 0: as many as MAX_OPEN_GROUP_FILES and the system allow.
  GroupFiles(FileSystem& fileSystem, TargetBuffer& buffer, std::string_view header,
             std::string_view lineEnd, std::size_t maxOpen = 0);
  GroupFiles(const GroupFiles&) = delete;
  GroupFiles& operator=(const GroupFiles&) = delete;

  // One group file, known by its first name; callers only hold on to it.
  struct GroupFile {
    std::string path;  // the name that created it
    FileIdentity identity;
    std::optional<TargetFile> open;
    std::span<char> buffer;
    GroupFile* newer = nullptr;  // neighbours among the open files, by last use
    GroupFile* older = nullptr;
  };

  // The group file of that name: known already, or created with its header
  // line. Stays valid as long as this object. Throws ConversionError.
  GroupFile& Find(const std::string& path);

  // That group file ready for lines: still open, or opened again to
  // continue. Throws ConversionError.
  TargetFile& Use(GroupFile& file);

  // Flushes and closes every open file; throws "Stream-Schreibfehler" when
  // that fails. Files still open when this object goes are closed by their
  // own destructors.
  void CloseAll();

 private:
  GroupFile* KnownFileAt(const std::string& path);
  GroupFile& Create(const std::string& path);
  void Reopen(GroupFile& file);
  std::span<char> TakeBuffer();
  void Reshare(std::size_t shares);
  void Close(GroupFile& file);
  void MarkUsed(GroupFile& file);
  void Unlink(GroupFile& file);

  FileSystem& fileSystem_;
  TargetBuffer& targetBuffer_;
  const std::string_view header_;
  const std::string_view lineEnd_;
  std::size_t maxOpen_;
  std::deque<GroupFile> files_;  // every group file of this input; never moves one
  std::unordered_map<std::string, GroupFile*> byName_;
  std::vector<std::span<char>> freeBuffers_;
  std::size_t shares_ = 0;
  GroupFile* newest_ = nullptr;
  GroupFile* oldest_ = nullptr;
};

}  // namespace kalvoran
