#include "group_files.h"

#include <algorithm>

#include "conversion_error.h"
#include "platform/open_file_limit.h"
#include "platform/system_error_text.h"

namespace kalvoran {
namespace {

std::size_t OpenGroupFilesAllowed() {
  const std::size_t allowed = AllowOpenFiles(MAX_OPEN_GROUP_FILES + FILES_KEPT_FOR_OTHERS);
  if (allowed <= FILES_KEPT_FOR_OTHERS + 1) return 1;
  return std::min(MAX_OPEN_GROUP_FILES, allowed - FILES_KEPT_FOR_OTHERS);
}

}  // namespace

GroupFiles::GroupFiles(FileSystem& fileSystem, TargetBuffer& buffer, std::string_view header,
                       std::string_view lineEnd, std::size_t maxOpen)
    : fileSystem_(fileSystem),
      targetBuffer_(buffer),
      header_(header),
      lineEnd_(lineEnd),
      maxOpen_(maxOpen) {}

GroupFiles::GroupFile& GroupFiles::Find(const std::string& path) {
  if (const auto named = byName_.find(path); named != byName_.end()) return *named->second;
  GroupFile* file = KnownFileAt(path);
  if (file == nullptr) return Create(path);
  byName_.emplace(path, file);
  return *file;
}

TargetFile& GroupFiles::Use(GroupFile& file) {
  if (!file.open) Reopen(file);
  MarkUsed(file);
  return *file.open;
}

void GroupFiles::CloseAll() {
  while (oldest_ != nullptr) Close(*oldest_);
}

// A new spelling may name a file we have written already, and may even hold
// open: opening it again would fail on our own lock.
GroupFiles::GroupFile* GroupFiles::KnownFileAt(const std::string& path) {
  FileIdentity identity;
  if (files_.empty() || !fileSystem_.IdentifyPath(path, identity)) return nullptr;
  const auto found = std::find_if(files_.begin(), files_.end(),
                                  [&](const GroupFile& file) { return file.identity == identity; });
  return found == files_.end() ? nullptr : &*found;
}

// A failure on the way ends the run; a file that was opened is closed with
// this object.
GroupFiles::GroupFile& GroupFiles::Create(const std::string& path) {
  const std::span<char> buffer = TakeBuffer();
  GroupFile& file = files_.emplace_back();
  file.path = path;
  file.buffer = buffer;
  TargetFile& target = file.open.emplace(fileSystem_, path, WriteMode::Replace, buffer);
  MarkUsed(file);
  file.identity = target.Identity();
  byName_.emplace(path, &file);
  target.WriteLine(header_, lineEnd_);
  return file;
}

// Only the file this run created is continued: another program may have
// put a different file at the name while ours was closed. Opening to append
// changes nothing, so the check after the open comes in time.
void GroupFiles::Reopen(GroupFile& file) {
  file.buffer = TakeBuffer();
  try {
    TargetFile& target = file.open.emplace(fileSystem_, file.path, WriteMode::Append, file.buffer);
    if (target.Identity() != file.identity) {
      file.open.reset();
      throw CannotCreateError(file.path, SystemError{std::string(NAME_REPLACED_TEXT)});
    }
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
      Close(*oldest_);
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
  for (GroupFile* file = oldest_; file != nullptr; file = file->newer) file->open->Flush();
  const std::span<char> whole =
      targetBuffer_.Bytes(std::max(IO_BUFFER_SIZE, shares * GROUP_BUFFER_SHARE));
  const std::size_t size = std::max<std::size_t>(whole.size() / shares, 1);
  std::size_t next = 0;
  for (GroupFile* file = oldest_; file != nullptr; file = file->newer) {
    file->buffer = whole.subspan(next++ * size, size);
    file->open->MoveTo(file->buffer);
  }
  freeBuffers_.clear();
  for (std::size_t i = shares; i > next; --i)
    freeBuffers_.push_back(whole.subspan((i - 1) * size, size));
  shares_ = shares;
}

void GroupFiles::Close(GroupFile& file) {
  Unlink(file);
  freeBuffers_.push_back(file.buffer);
  try {
    file.open->Close();
  } catch (...) {
    file.open.reset();
    throw;
  }
  file.open.reset();
}

void GroupFiles::MarkUsed(GroupFile& file) {
  if (newest_ == &file) return;
  if (file.older != nullptr || oldest_ == &file) Unlink(file);
  file.older = newest_;
  file.newer = nullptr;
  if (newest_ != nullptr) newest_->newer = &file;
  newest_ = &file;
  if (oldest_ == nullptr) oldest_ = &file;
}

void GroupFiles::Unlink(GroupFile& file) {
  (file.older != nullptr ? file.older->newer : oldest_) = file.newer;
  (file.newer != nullptr ? file.newer->older : newest_) = file.older;
  file.older = nullptr;
  file.newer = nullptr;
}

}  // namespace kalvoran
