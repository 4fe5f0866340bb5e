#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io_buffer_size.h"
#include "name_places.h"
#include "platform/file_system.h"
#include "target_buffer.h"
#include "target_file.h"
#include "write_behind.h"

namespace kalvoran {

// The most group files of one input open at once: every two-digit code and
// several hundred letter codes, each with a share of the target buffer that
// still holds dozens of lines. Beyond it every change of group in a file
// sorted by article closed one file and opened another: 300 groups took
// about a hundred times as long as 100. The fault tests make it small, so
// that their few groups also close and reopen files.
#ifdef KALVORAN_OPEN_GROUP_FILES
inline constexpr std::size_t MAX_OPEN_GROUP_FILES = KALVORAN_OPEN_GROUP_FILES;
#else
inline constexpr std::size_t MAX_OPEN_GROUP_FILES = 1024;
#endif

// What each open group file gets of the target buffer while the buffer
// stays within GROUP_BUFFERS_LIMIT, and at least beyond it. With a hundred
// files written in turns, the system's cost of a write grows with the number
// of files it goes to in between, so larger shares write faster; but every
// fresh page of the buffer is cleared by the system when first written.
// An eighth of a mebibyte balanced the two best: a split run that changes
// group at every record took 0.9 of the time with a sixteenth, and the
// same with a quarter, which takes twice the memory.
inline constexpr std::size_t GROUP_BUFFER_SHARE = IO_BUFFER_SIZE / 8;
// With many groups the shares shrink so that the buffer stays within
// GROUP_BUFFERS_LIMIT: a write per fifty lines costs far less than closing
// and opening a file.
inline constexpr std::size_t SMALLEST_GROUP_BUFFER_SHARE = IO_BUFFER_SIZE / 64;
inline constexpr std::size_t GROUP_BUFFERS_LIMIT = 16 * IO_BUFFER_SIZE;

// Descriptors left to the rest of the process (input, console, window).
inline constexpr std::size_t FILES_KEPT_FOR_OTHERS = 64;

// The group files of one input file in split mode. A group file is known by
// where it will stand (its folder as the system knows it, and its name as
// the file system compares names), not by its spelling, so that two names of
// one file (through a linked folder, on a case-insensitive file system)
// reach the same file; a group that comes back continues its file. Every
// group stays open, with an equal share of the run's target buffer, so that
// a change of group costs no system call. Only an input with more groups
// than may be open at once parks one of its files for a new one, chosen at
// random: in a file sorted by article the groups come in a cycle, and the
// least recently used file would be just the one needed next.
// The files are put in place together at the end; any that are not are
// dropped with this object.
class GroupFiles final {
 public:
  // Whether the files hand their full buffers to threads that write behind
  // or write them themselves.
  enum class Writes { Here, Behind };

  // maxOpen 0: as many as MAX_OPEN_GROUP_FILES and the system allow.
  // places: the run's, which knows its folders already; nullptr for one
  // of its own.
  GroupFiles(FileSystem& fileSystem, TargetBuffer& buffer, std::string_view header,
             std::string_view lineEnd, std::size_t maxOpen = 0, Writes writes = Writes::Here,
             NamePlaces* places = nullptr);
  GroupFiles(const GroupFiles&) = delete;
  GroupFiles& operator=(const GroupFiles&) = delete;

  // One group file, known by its first name; callers only hold on to it.
  struct GroupFile {
    std::string path;  // the name that created it
    NamePlace place;
    std::unique_ptr<TargetFile> target;  // never null in an entry
    std::span<char> buffer;
    // Its place among the open files, while it is open.
    std::optional<std::size_t> openAt;
  };

  // The group file of that name: known already, or created with its header
  // line. Stays valid as long as this object. Throws ConversionError.
  GroupFile& Find(const std::string& path);

  // That group file ready for lines: still open, or resumed. Throws
  // ConversionError.
  TargetFile& Use(GroupFile& file);

  // Hands every group file, in the order of creation, to put(TargetFile&),
  // which puts it in place; what put throws ends this. Every file is
  // written out first, and stored on the disk where it replaces one, so
  // that a write error (a full disk) leaves every name as it was; only a
  // failure of the placing itself can come after some files are in place.
  template <typename Put>
  void PutAllInPlace(Put&& put) {
    for (GroupFile& file : files_) {
      if (file.target->IsOpen()) file.target->Flush();
    }
    // The files that replace others are stored on the disk by the threads
    // that write behind, side by side, and all before the first is placed.
    for (GroupFile& file : files_) file.target->SyncBehind();
    for (GroupFile& file : files_) file.target->AwaitSync();
    for (GroupFile* file : open_) file->openAt.reset();
    open_.clear();
    freeBuffers_.clear();
    shares_ = 0;
    for (GroupFile& file : files_) put(*file.target);
  }

 private:
  GroupFile* KnownFileAt(const NamePlace& place);
  GroupFile& Create(const std::string& path, NamePlace place);
  void Resume(GroupFile& file);
  std::span<char> TakeBuffer();
  void Reshare(std::size_t shares);
  void Park(GroupFile& file);
  void MarkUsed(GroupFile& file);
  GroupFile& ToPark();

  FileSystem& fileSystem_;
  std::optional<NamePlaces> ownPlaces_;
  NamePlaces& places_;
  TargetBuffer& targetBuffer_;
  // For the files, which wait for it as they go, so it comes before them.
  std::optional<WriteBehind> writeBehind_;
  const std::string_view header_;
  const std::string_view lineEnd_;
  std::size_t maxOpen_;
  std::deque<GroupFile> files_;  // every group file of this input; never moves one
  std::unordered_map<std::string, GroupFile*> byName_;
  std::vector<std::span<char>> freeBuffers_;
  std::size_t shares_ = 0;
  // The open group files, in no order; only an input with more groups than
  // may be open picks one of them to park.
  std::vector<GroupFile*> open_;
  std::uint64_t random_ = 0x9E3779B97F4A7C15;  // a fixed start: runs repeat
};

}  // namespace kalvoran
