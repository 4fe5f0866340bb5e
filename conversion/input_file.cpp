#include "input_file.h"

#include <algorithm>
#include <cstring>

#include "conversion_error.h"
#include "io_buffer_size.h"

namespace kalvoran {
namespace {

constexpr std::size_t kBufferSize = IO_BUFFER_SIZE;

}  // namespace

InputFile::InputFile(FileSystem& fileSystem, const std::string& path)
    : fileSystem_(fileSystem), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
  // The buffer comes first: a failure after the open would leak the handle.
  SystemError error;
  handle_ = fileSystem_.OpenForReading(path, error);
  if (handle_ == INVALID_NATIVE_HANDLE) {
    if (error.notRegularFile) throw NotRegularFileError(error.message);
    throw CannotOpenError(path, error);
  }
  if (!fileSystem_.Size(handle_, size_, error)) {
    Close();
    throw CannotOpenError(path, error);
  }
}

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
  if (handle_ == INVALID_NATIVE_HANDLE) return;
  fileSystem_.Close(handle_);
  handle_ = INVALID_NATIVE_HANDLE;
  buffer_.reset();
}

bool InputFile::Fill(std::size_t count) {
  if (count > kBufferSize) ThrowReadError();
  if (kBufferSize - begin_ < count) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (end_ - begin_ < count) {
    const std::int64_t got = fileSystem_.Read(handle_, buffer_.get() + end_, kBufferSize - end_);
    if (got < 0) ThrowReadError();
    if (got == 0) return false;
    end_ += static_cast<std::size_t>(got);
  }
  return true;
}

void InputFile::ThrowReadError() { throw ConversionError(std::string(STREAM_READ_ERROR)); }

}  // namespace kalvoran
