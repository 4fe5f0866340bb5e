#include "group_files.h"

#include <algorithm>
#include <memory>

#include "conversion_error.h"
#include "platform/open_file_limit.h"
#include "platform/path_rules.h"

namespace kalvoran {
namespace {

std::size_t OpenGroupFilesAllowed() {
  const std::size_t allowed = AllowOpenFiles(MAX_OPEN_GROUP_FILES + FILES_KEPT_FOR_OTHERS);
  if (allowed <= FILES_KEPT_FOR_OTHERS + 1) return 1;
  return std::min(MAX_OPEN_GROUP_FILES, allowed - FILES_KEPT_FOR_OTHERS);
}

}  // namespace

GroupFiles::GroupFiles(FileSystem& fileSystem, TargetBuffer& buffer, std::string_view header,
                       std::string_view lineEnd, std::size_t maxOpen, Writes writes,
                       NamePlaces* places)
    : fileSystem_(fileSystem),
      places_(places != nullptr ? *places : ownPlaces_.emplace(fileSystem)),
      targetBuffer_(buffer),
      header_(header),
      lineEnd_(lineEnd),
      maxOpen_(maxOpen) {
  if (writes == Writes::Behind) writeBehind_.emplace(fileSystem);
}

GroupFiles::GroupFile& GroupFiles::Find(const std::string& path) {
  if (const auto named = byName_.find(path); named != byName_.end()) return *named->second;
  NamePlace place = places_.PlaceOf(path);
  GroupFile* file = KnownFileAt(place);
  if (file == nullptr) return Create(path, std::move(place));
  byName_.emplace(path, file);
  return *file;
}

TargetFile& GroupFiles::Use(GroupFile& file) {
  if (!file.target->IsOpen()) Resume(file);
  MarkUsed(file);
  return *file.target;
}

// A new spelling may name a file we are writing already: two staged files
// for one name would leave only the later one.
GroupFiles::GroupFile* GroupFiles::KnownFileAt(const NamePlace& place) {
  if (!place.known) return nullptr;
  const auto found = std::find_if(files_.begin(), files_.end(),
                                  [&](const GroupFile& file) { return file.place == place; });
  return found == files_.end() ? nullptr : &*found;
}

// The file is made before its entry, so that one that cannot be created
// leaves no entry without a file, and its share goes back. A failure later
// on ends the run; a file that was created is dropped with this object.
GroupFiles::GroupFile& GroupFiles::Create(const std::string& path, NamePlace place) {
  const std::span<char> buffer = TakeBuffer();
  std::unique_ptr<TargetFile> target;
  try {
    target = std::make_unique<TargetFile>(fileSystem_, path, buffer,
                                          writeBehind_ ? &*writeBehind_ : nullptr);
  } catch (...) {
    freeBuffers_.push_back(buffer);
    throw;
  }
  GroupFile& file = files_.emplace_back();
  file.path = path;
  file.place = std::move(place);
  file.buffer = buffer;
  file.target = std::move(target);
  MarkUsed(file);
  byName_.emplace(path, &file);
  file.target->WriteLine(header_, lineEnd_);
  return file;
}

void GroupFiles::Resume(GroupFile& file) {
  file.buffer = TakeBuffer();
  try {
    file.target->Resume(file.buffer);
  } catch (...) {
    freeBuffers_.push_back(file.buffer);
    throw;
  }
}

// A share for one more open file. The buffer is split as the open files
// grow in number, so that a few groups get big shares and many groups all
// stay open; only at the limit does the least recently used file give up
// its share.
std::span<char> GroupFiles::TakeBuffer() {
  if (maxOpen_ == 0) maxOpen_ = OpenGroupFilesAllowed();
  if (freeBuffers_.empty()) {
    if (shares_ < maxOpen_) {
      Reshare(std::min(std::max<std::size_t>(shares_ * 2, 1), maxOpen_));
    } else {
      Park(ToPark());
    }
  }
  const std::span<char> buffer = freeBuffers_.back();
  freeBuffers_.pop_back();
  return buffer;
}

// The open files keep their lines in the first shares; their old buffers
// overlap the new shares or are given up for a larger block, so all are
// flushed before any moves.
void GroupFiles::Reshare(std::size_t shares) {
  for (GroupFile* file : open_) file->target->Flush();
  const std::size_t share =
      std::clamp(GROUP_BUFFERS_LIMIT / shares, SMALLEST_GROUP_BUFFER_SHARE, GROUP_BUFFER_SHARE);
  const std::span<char> whole = targetBuffer_.Bytes(std::max(IO_BUFFER_SIZE, shares * share));
  const std::size_t size = std::max<std::size_t>(whole.size() / shares, 1);
  std::size_t next = 0;
  for (GroupFile* file : open_) {
    file->buffer = whole.subspan(next++ * size, size);
    file->target->MoveTo(file->buffer);
  }
  freeBuffers_.clear();
  for (std::size_t i = shares; i > next; --i)
    freeBuffers_.push_back(whole.subspan((i - 1) * size, size));
  shares_ = shares;
}

void GroupFiles::Park(GroupFile& file) {
  GroupFile* const moved = open_.back();
  open_[*file.openAt] = moved;
  moved->openAt = file.openAt;
  open_.pop_back();
  file.openAt.reset();
  freeBuffers_.push_back(file.buffer);
  file.target->Park();
}

// Only a file that opens is added to the open ones.
void GroupFiles::MarkUsed(GroupFile& file) {
  if (file.openAt) return;
  open_.push_back(&file);
  file.openAt = open_.size() - 1;
}

// Any open file may go: a random pick misses about a third as often as
// the least recently used one for 300 groups cycling through 256 files,
// and is never worse by much for any order of groups (xorshift64).
GroupFiles::GroupFile& GroupFiles::ToPark() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 7;
  random_ ^= random_ << 17;
  return *open_[random_ % open_.size()];
}

}  // namespace kalvoran
