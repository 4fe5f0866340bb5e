#include "group_files.h"

#include <algorithm>

namespace kalvoran {

GroupFiles::GroupFiles(FileSystem& fileSystem, TargetBuffer& buffer, std::string_view header,
                       std::string_view lineEnd)
    : fileSystem_(fileSystem), targetBuffer_(buffer), header_(header), lineEnd_(lineEnd) {}

TargetFile& GroupFiles::Get(const std::string& path) {
  GroupFile* file = nullptr;
  if (const auto named = byName_.find(path); named != byName_.end()) {
    file = named->second;
  } else {
    file = KnownFileAt(path);
    if (file == nullptr) return Create(path);
    byName_.emplace(path, file);
  }
  file->lastUse = ++uses_;
  if (!file->open) Reopen(*file);
  return *file->open;
}

void GroupFiles::CloseAll() {
  for (GroupFile& file : files_) {
    if (file.open) Close(file);
  }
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
TargetFile& GroupFiles::Create(const std::string& path) {
  const std::span<char> buffer = TakeBuffer();
  GroupFile& file = files_.emplace_back();
  file.path = path;
  file.buffer = buffer;
  file.lastUse = ++uses_;
  TargetFile& target = file.open.emplace(fileSystem_, path, WriteMode::Replace, buffer);
  file.identity = target.Identity();
  byName_.emplace(path, &file);
  target.WriteLine(header_, lineEnd_);
  return target;
}

void GroupFiles::Reopen(GroupFile& file) {
  file.buffer = TakeBuffer();
  file.open.emplace(fileSystem_, file.path, WriteMode::Append, file.buffer);
}

std::span<char> GroupFiles::TakeBuffer() {
  if (!buffersShared_) {
    const std::span<char> whole = targetBuffer_.Bytes();
    const std::size_t share = std::max<std::size_t>(whole.size() / OPEN_GROUP_FILES, 1);
    freeBuffers_.reserve(OPEN_GROUP_FILES);
    for (std::size_t i = 0; i < OPEN_GROUP_FILES; ++i) {
      freeBuffers_.push_back(whole.subspan(i * share, share));
    }
    buffersShared_ = true;
  }
  if (freeBuffers_.empty()) {
    const auto oldest =
        std::min_element(files_.begin(), files_.end(), [](const GroupFile& a, const GroupFile& b) {
          // Closed files sort last.
          return a.open && (!b.open || a.lastUse < b.lastUse);
        });
    Close(*oldest);
  }
  const std::span<char> buffer = freeBuffers_.back();
  freeBuffers_.pop_back();
  return buffer;
}

void GroupFiles::Close(GroupFile& file) {
  freeBuffers_.push_back(file.buffer);
  try {
    file.open->Close();
  } catch (...) {
    file.open.reset();
    throw;
  }
  file.open.reset();
}

}  // namespace kalvoran
