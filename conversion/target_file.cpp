#include "target_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "conversion_error.h"
#include "io_buffer_size.h"

namespace kalvoran {
namespace {

// A buffer is halved for writing behind only when each half still holds a
// line or two; in the small-buffer build that its fault tests use, the
// small shares of group files are halved too, so that the tests reach it.
constexpr std::size_t SMALLEST_HALF = std::max<std::size_t>(IO_BUFFER_SIZE / 2048, 32);

}  // namespace

TargetFile::TargetFile(FileSystem& fileSystem, std::string path, std::span<char> buffer,
                       WriteBehind* writeBehind)
    : fileSystem_(fileSystem), path_(std::move(path)), writeBehind_(writeBehind) {
  UseBuffer(buffer);
  SystemResult<StagedFile> staged = fileSystem_.CreateStaged(path_);
  if (!staged) throw CannotCreateError(path_, staged.Error());
  handle_ = staged->file;
  staging_ = std::move(staged->staging);
}

// A write under way must be done before its handle may go.
TargetFile::~TargetFile() {
  if (writeBehind_ != nullptr) writeBehind_->Wait(behind_);
  if (!placed_) fileSystem_.Discard(handle_, staging_);
}

void TargetFile::WriteLine(std::string_view text, std::string_view lineEnd) {
  Append(text);
  Append(lineEnd);
}

void TargetFile::Append(std::string_view bytes) {
  if (buffer_.size() - used_ < bytes.size()) {
    MakeRoom(bytes.size());
    if (bytes.size() > buffer_.size()) {
      WriteThrough(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void TargetFile::Flush() {
  const std::size_t count = std::exchange(used_, 0);
  WriteThrough(buffer_.data(), count);
}

// Writes what fills the file up to a page boundary and keeps the bytes
// after it for the next write; a buffer too small for that is written whole.
void TargetFile::MakeRoom(std::size_t wanted) {
  const auto end = written_ + static_cast<std::int64_t>(used_);
  auto kept = static_cast<std::size_t>(end % static_cast<std::int64_t>(WRITE_ALIGNMENT));
  if (kept >= used_ || buffer_.size() - kept < wanted) kept = 0;
  const std::size_t count = used_ - kept;
  if (buffer_.size() != whole_.size() && PostBehind(count, kept)) return;
  WriteThrough(buffer_.data(), count);
  std::memmove(buffer_.data(), buffer_.data() + count, kept);
  used_ = kept;
}

void TargetFile::UseBuffer(std::span<char> buffer) {
  whole_ = buffer;
  const bool halved = writeBehind_ != nullptr && buffer.size() / 2 >= SMALLEST_HALF;
  buffer_ = halved ? buffer.first(buffer.size() / 2) : buffer;
}

// The first count bytes of the half go to the system behind, and lines
// collect in the other half, after the kept bytes that followed them; false
// when there is nothing to write or no thread to take it.
bool TargetFile::PostBehind(std::size_t count, std::size_t kept) {
  if (count == 0) return false;
  AwaitBehind();
  if (failed_) ThrowWriteError();
  behind_.file = handle_;
  behind_.data = buffer_.data();
  behind_.count = count;
  behind_.sync = false;
  if (!writeBehind_->Post(behind_)) return false;
  written_ += static_cast<std::int64_t>(count);
  const std::span<char> other = buffer_.data() == whole_.data()
                                    ? whole_.subspan(buffer_.size(), buffer_.size())
                                    : whole_.first(buffer_.size());
  std::memcpy(other.data(), buffer_.data() + count, kept);
  buffer_ = other;
  used_ = kept;
  return true;
}

// A file that could not be stored on the disk is whole still, but may not
// replace another.
void TargetFile::AwaitBehind() {
  if (writeBehind_ == nullptr || writeBehind_->Wait(behind_)) return;
  if (behind_.sync) {
    behind_.sync = false;
    throw CannotCreateError(path_, behind_.syncError);
  }
  failed_ = true;
  writeError_ = behind_.error;
  ThrowWriteError();
}

void TargetFile::ThrowWriteError() const { throw WriteError(path_, writeError_); }

void TargetFile::MoveTo(std::span<char> buffer) {
  Flush();
  UseBuffer(buffer);
}

// Every write to the file waits for the one behind, so that the file gets
// its bytes in order.
void TargetFile::WriteThrough(const char* data, std::size_t count) {
  AwaitBehind();
  if (failed_) ThrowWriteError();
  if (const SystemResult<void> written = fileSystem_.WriteAll(handle_, data, count); !written) {
    failed_ = true;
    writeError_ = written.Error();
    ThrowWriteError();
  }
  written_ += static_cast<std::int64_t>(count);
}

void TargetFile::Reserve(std::int64_t bytes) {
  fileSystem_.Reserve(handle_, bytes);
  reserved_ = true;
}

void TargetFile::Park() {
  Flush();
  if (reserved_) fileSystem_.ReleaseReserve(handle_);
  reserved_ = false;
  parked_ = Identity();
  ParkHere();
}

void TargetFile::ParkHere() {
  if (const SystemResult<void> parked = fileSystem_.Park(handle_, path_, staging_); !parked) {
    throw CannotCreateError(path_, parked.Error());
  }
  handle_ = INVALID_NATIVE_HANDLE;
}

void TargetFile::Resume(std::span<char> buffer) {
  Reopen();
  UseBuffer(buffer);
  used_ = 0;
}

// What is at the hidden name now is not ours when it is another file: it is
// left there, and not removed with this object.
void TargetFile::Reopen() {
  const SystemResult<NativeHandle> reopened = fileSystem_.ReopenStaged(staging_, parked_);
  if (reopened) {
    handle_ = *reopened;
    return;
  }
  if (reopened.Error().replaced) staging_.clear();
  throw CannotCreateError(path_, reopened.Error());
}

// A parked file is opened once more, so that only the file it was is put in
// place.
void TargetFile::PutInPlace(bool replaces) {
  if (handle_ == INVALID_NATIVE_HANDLE) Reopen();
  Flush();
  if (reserved_) fileSystem_.ReleaseReserve(handle_);
  if (!synced_ && replaces) SyncHere();
  const SystemResult<void> placed = fileSystem_.PutInPlace(handle_, staging_, path_);
  handle_ = INVALID_NATIVE_HANDLE;
  if (!placed) throw CannotCreateError(path_, placed.Error());
  placed_ = true;
}

// The user's only good copy is at stake where a file is replaced; a new
// name loses nothing when a power cut leaves it empty, and is not waited for.
bool TargetFile::Replaces() const { return fileSystem_.IdentifyPath(path_).has_value(); }

// A parked file is stored here and now, and closed again: all of them at
// once may be more files than the system lets the process open.
void TargetFile::SyncBehind() {
  if (synced_ || !Replaces()) return;
  synced_ = true;
  if (!IsOpen()) {
    Reopen();
    SyncHere();
    ParkHere();
    return;
  }
  Flush();
  if (writeBehind_ == nullptr) {
    SyncHere();
    return;
  }
  behind_.file = handle_;
  behind_.data = nullptr;
  behind_.count = 0;
  behind_.sync = true;
  if (!writeBehind_->Post(behind_)) SyncHere();
}

void TargetFile::SyncHere() {
  if (const SystemResult<void> synced = fileSystem_.SyncData(handle_); !synced) {
    throw CannotCreateError(path_, synced.Error());
  }
}

FileIdentity TargetFile::Identity() const {
  const SystemResult<FileIdentity> identity = fileSystem_.Identify(handle_);
  if (!identity) throw CannotCreateError(path_, identity.Error());
  return *identity;
}

}  // namespace kalvoran
