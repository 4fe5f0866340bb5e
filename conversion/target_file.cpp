#include "target_file.h"

#include <cstring>
#include <utility>

#include "conversion_error.h"
#include "io_buffer_size.h"

namespace kalvoran {
namespace {

[[noreturn]] void ThrowWriteError() { throw ConversionError(std::string(STREAM_WRITE_ERROR)); }

}  // namespace

TargetFile::TargetFile(FileSystem& fileSystem, std::string path, std::span<char> buffer)
    : fileSystem_(fileSystem), path_(std::move(path)), buffer_(buffer) {
  SystemError error;
  handle_ = fileSystem_.CreateStaged(path_, staging_, error);
  if (handle_ == INVALID_NATIVE_HANDLE) throw CannotCreateError(path_, error);
}

TargetFile::~TargetFile() {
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
  const auto kept = static_cast<std::size_t>(end % static_cast<std::int64_t>(WRITE_ALIGNMENT));
  if (kept >= used_ || buffer_.size() - kept < wanted) {
    Flush();
    return;
  }
  WriteThrough(buffer_.data(), used_ - kept);
  std::memmove(buffer_.data(), buffer_.data() + used_ - kept, kept);
  used_ = kept;
}

void TargetFile::MoveTo(std::span<char> buffer) {
  Flush();
  buffer_ = buffer;
}

void TargetFile::WriteThrough(const char* data, std::size_t count) {
  if (failed_) ThrowWriteError();
  while (count > 0) {
    const std::int64_t put = fileSystem_.Write(handle_, data, count);
    if (put <= 0) {
      failed_ = true;
      ThrowWriteError();
    }
    data += put;
    written_ += put;
    count -= static_cast<std::size_t>(put);
  }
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
  SystemError error;
  if (!fileSystem_.Park(handle_, path_, staging_, error)) throw CannotCreateError(path_, error);
  handle_ = INVALID_NATIVE_HANDLE;
}

void TargetFile::Resume(std::span<char> buffer) {
  Reopen();
  buffer_ = buffer;
  used_ = 0;
}

// What is at the hidden name now is not ours when it is another file: it is
// left there, and not removed with this object.
void TargetFile::Reopen() {
  SystemError error;
  handle_ = fileSystem_.ReopenStaged(staging_, parked_, error);
  if (handle_ != INVALID_NATIVE_HANDLE) return;
  if (error.replaced) staging_.clear();
  throw CannotCreateError(path_, error);
}

// A parked file is opened once more, so that only the file it was is put in
// place.
void TargetFile::PutInPlace() {
  if (handle_ == INVALID_NATIVE_HANDLE) Reopen();
  Flush();
  if (reserved_) fileSystem_.ReleaseReserve(handle_);
  SystemError error;
  const bool placed = fileSystem_.PutInPlace(handle_, staging_, path_, error);
  handle_ = INVALID_NATIVE_HANDLE;
  if (!placed) throw CannotCreateError(path_, error);
  placed_ = true;
}

FileIdentity TargetFile::Identity() const {
  FileIdentity identity;
  SystemError error;
  if (!fileSystem_.Identify(handle_, identity, error)) throw CannotCreateError(path_, error);
  return identity;
}

}  // namespace kalvoran
