#include "target_file.h"

#include <cstring>
#include <utility>

#include "conversion_error.h"

namespace kalvoran {
namespace {

[[noreturn]] void ThrowWriteError() { throw ConversionError(std::string(STREAM_WRITE_ERROR)); }

}  // namespace

TargetFile::TargetFile(FileSystem& fileSystem, std::string path, WriteMode mode,
                       std::span<char> buffer)
    : fileSystem_(fileSystem), path_(std::move(path)), buffer_(buffer) {
  SystemError error;
  handle_ = fileSystem_.OpenForWriting(path_, mode, error);
  if (handle_ == INVALID_NATIVE_HANDLE) throw CannotCreateError(path_, error);
}

TargetFile::~TargetFile() {
  try {
    Close();
  } catch (const ConversionError&) {
    // Already on a failure path; the first error is the one reported.
  }
}

void TargetFile::WriteLine(std::string_view text, std::string_view lineEnd) {
  Append(text);
  Append(lineEnd);
}

void TargetFile::Append(std::string_view bytes) {
  if (buffer_.size() - used_ < bytes.size()) {
    Flush();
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
    count -= static_cast<std::size_t>(put);
  }
}

void TargetFile::Reserve(std::int64_t bytes) {
  fileSystem_.Reserve(handle_, bytes);
  reserved_ = true;
}

void TargetFile::Close() {
  if (handle_ == INVALID_NATIVE_HANDLE) return;
  bool stored = true;
  try {
    if (!failed_) Flush();
  } catch (const ConversionError&) {
    stored = false;
  }
  if (reserved_) fileSystem_.ReleaseReserve(handle_);
  stored = fileSystem_.Close(handle_) && stored && !failed_;
  handle_ = INVALID_NATIVE_HANDLE;
  if (!stored) ThrowWriteError();
}

FileIdentity TargetFile::Identity() const {
  FileIdentity identity;
  SystemError error;
  if (!fileSystem_.Identify(handle_, identity, error)) throw CannotCreateError(path_, error);
  return identity;
}

}  // namespace kalvoran
