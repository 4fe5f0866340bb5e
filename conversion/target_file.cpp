#include "target_file.h"

#include <cstring>
#include <utility>

#include "conversion_error.h"
#include "io_buffer_size.h"

namespace kalvoran {
namespace {

constexpr std::size_t kBufferSize = IO_BUFFER_SIZE;

[[noreturn]] void ThrowWriteError() { throw ConversionError(std::string(STREAM_WRITE_ERROR)); }

}  // namespace

TargetFile::TargetFile(FileSystem& fileSystem, std::string path, WriteMode mode)
    : fileSystem_(fileSystem),
      path_(std::move(path)),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
  // The buffer comes first: a failure after the open would leak the handle.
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

char* TargetFile::LineSpace(std::size_t maxLength) {
  if (maxLength > kBufferSize) return nullptr;
  if (kBufferSize - used_ < maxLength) Flush();
  return buffer_.get() + used_;
}

void TargetFile::CommitLine(std::size_t length, std::string_view lineEnd) {
  used_ += length;
  Append(lineEnd);
}

void TargetFile::Append(std::string_view bytes) {
  if (kBufferSize - used_ < bytes.size()) {
    Flush();
    if (bytes.size() > kBufferSize) {
      WriteThrough(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void TargetFile::Flush() {
  const std::size_t count = std::exchange(used_, 0);
  WriteThrough(buffer_.get(), count);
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

void TargetFile::Close() {
  if (handle_ == INVALID_NATIVE_HANDLE) return;
  bool stored = true;
  try {
    if (!failed_) Flush();
  } catch (const ConversionError&) {
    stored = false;
  }
  stored = fileSystem_.Close(handle_) && stored && !failed_;
  handle_ = INVALID_NATIVE_HANDLE;
  buffer_.reset();
  if (!stored) ThrowWriteError();
}

}  // namespace kalvoran
