#include "input_file.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "conversion_error.h"
#include "io_buffer_size.h"

namespace kalvoran {
namespace {

constexpr std::size_t kBufferSize = IO_BUFFER_SIZE;

}  // namespace

InputFile::InputFile(FileSystem& fileSystem, const std::string& path, InputBuffers& buffers)
    : fileSystem_(fileSystem), path_(path), buffers_(buffers), buffer_(buffers.First()) {
  // The buffer comes first: a failure after the open would leak the handle.
  const SystemResult<StampedFile> opened = fileSystem_.OpenStamped(path);
  if (!opened) {
    if (opened.Error().notRegularFile) throw NotRegularFileError(opened.Error().message);
    throw CannotOpenError(path, opened.Error());
  }
  handle_ = opened->file;
  opened_ = opened->stamp;
  size_ = opened_.size;
}

// A system that cannot tell any more gets no alarm: every read succeeded.
bool InputFile::ChangedSinceOpened() {
  if (handle_ == INVALID_NATIVE_HANDLE) return false;
  const SystemResult<FileStamp> now = fileSystem_.Stamp(handle_);
  return now && *now != opened_;
}

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
  // The thread may be reading from the handle: it ends first.
  readAhead_.reset();
  next_ = nullptr;
  if (handle_ == INVALID_NATIVE_HANDLE) return;
  // The file has been read as far as the run needed it: a failed close
  // loses nothing.
  static_cast<void>(fileSystem_.Close(handle_));
  handle_ = INVALID_NATIVE_HANDLE;
  buffer_ = nullptr;
}

// The first read happens here; only a file that goes on after it is read
// ahead, so that small files cost no thread.
bool InputFile::Fill(std::size_t count) {
  if (count > kBufferSize || !buffer_) ThrowReadError();
  if (end_ - begin_ >= count) return true;
  if (!readAhead_ && read_ > 0 && read_ < size_ && !readingHere_) StartReadingAhead();
  while (end_ - begin_ < count) {
    if (!readAhead_) {
      if (!ReadHere(count)) return false;
    } else if (nextBegin_ == nextEnd_) {
      if (!TakeBlock()) return false;
    } else if (begin_ == end_) {
      // The read-ahead block becomes the current one, the spent buffer is
      // filled next.
      std::swap(buffer_, next_);
      bufferMayHoldSplitBytes_ = nextMayHoldSplitBytes_;
      begin_ = std::exchange(nextBegin_, 0);
      end_ = std::exchange(nextEnd_, 0);
      readAhead_->Give(std::exchange(next_, nullptr));
    } else {
      Bridge(count);
    }
  }
  return true;
}

// Read here, the bytes are not looked at in advance.
bool InputFile::ReadHere(std::size_t count) {
  bufferMayHoldSplitBytes_ = true;
  if (kBufferSize - begin_ < count) {
    std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const SystemResult<std::size_t> got =
      fileSystem_.Read(handle_, buffer_ + end_, kBufferSize - end_);
  if (!got) {
    readError_ = got.Error();
    ThrowReadError();
  }
  if (*got == 0) return false;
  end_ += *got;
  read_ += static_cast<std::int64_t>(*got);
  return true;
}

void InputFile::StartReadingAhead() {
  char* const spare = buffers_.Second();
  try {
    readAhead_ =
        std::make_unique<ReadAhead>(fileSystem_, handle_, kBufferSize, size_ - read_, look_);
  } catch (const std::system_error&) {
    // No thread to be had: the file is read here, as small files are.
    readingHere_ = true;
    return;
  }
  readAhead_->Give(spare);
}

// Waits for the next block; false at the end of the file, with all the
// bytes that are left in buffer_.
bool InputFile::TakeBlock() {
  if (afterNext_ == ReadAhead::End::Failed) ThrowReadError();
  if (afterNext_ == ReadAhead::End::FileEnd) return false;
  if (next_ != nullptr) readAhead_->Give(std::exchange(next_, nullptr));
  const ReadAhead::Block block = readAhead_->Take();
  next_ = block.bytes;
  readError_ = block.error;
  nextBegin_ = 0;
  nextEnd_ = block.size;
  afterNext_ = block.end;
  nextMayHoldSplitBytes_ = block.mayHoldSplitBytes;
  return true;
}

// The few bytes left at the end of the current buffer and the first of the
// next block are joined in the current buffer, so that the records across
// the seam are whole too.
void InputFile::Bridge(std::size_t count) {
  const std::size_t left = end_ - begin_;
  std::memmove(buffer_, buffer_ + begin_, left);
  const std::size_t moved = std::min(count - left, nextEnd_ - nextBegin_);
  std::memcpy(buffer_ + left, next_ + nextBegin_, moved);
  begin_ = 0;
  end_ = left + moved;
  nextBegin_ += moved;
  bufferMayHoldSplitBytes_ = bufferMayHoldSplitBytes_ || nextMayHoldSplitBytes_;
}

// A file that ends before the size it had when opened was shortened by
// another program, or its medium went away.
void InputFile::ThrowReadError() const {
  if (!readError_.message.empty()) throw ReadError(path_, readError_);
  SystemError shortened;
  shortened.message = "Sie ist k\u00fcrzer als beim \u00d6ffnen.";
  throw ReadError(path_, shortened);
}

}  // namespace kalvoran
