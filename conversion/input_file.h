#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "input_buffers.h"
#include "platform/file_system.h"
#include "read_ahead.h"

namespace kalvoran {

// A price file opened without sharing and read through one large buffer, so
// records come out as views into that buffer: no copy and no system call per
// record. A file larger than the first read is read ahead on a second thread
// into a second buffer of the same size.
class InputFile final {
 public:
  // Reads through the buffers, which must outlive this object. Throws
  // ConversionError when the file cannot be opened, NotRegularFileError when
  // the name is no regular file.
  InputFile(FileSystem& fileSystem, const std::string& path, InputBuffers& buffers);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::int64_t Size() const { return size_; }

  // Whether another program changed the file since it was opened: its size
  // or its time of last change differ.
  bool ChangedSinceOpened();

  // Up to count bytes from the current position, fewer only at the end of
  // the file; nothing is consumed. Inline, as Next, since both come once a
  // record and mostly find their bytes buffered.
  std::string_view Peek(std::size_t count) {
    if (end_ - begin_ < count) Fill(count);
    return {buffer_ + begin_, std::min(count, end_ - begin_)};
  }

  // Exactly the next count bytes; throws "Stream-Lesefehler" when the file
  // delivers fewer. The view lives until the next call.
  std::string_view Next(std::size_t count) {
    if (end_ - begin_ < count && !Fill(count)) ThrowReadError();
    const std::string_view bytes(buffer_ + begin_, count);
    begin_ += count;
    return bytes;
  }

  // What the thread that reads ahead looks for in each block; to be told
  // before the records are read, since it starts on the first record past
  // the first block.
  void LookAheadFor(ReadAhead::Look look) { look_ = look; }
  // False only when every byte buffered now, from the current position on,
  // was looked at and none is ";" or a quote: the views that Next hands out
  // until it reads again are free of them.
  bool BufferMayHoldSplitBytes() const { return bufferMayHoldSplitBytes_; }

  // Ends the reading ahead and closes; safe to call again.
  void Close();

 private:
  // Reads until count bytes are buffered or the file ends; false at the end.
  bool Fill(std::size_t count);
  [[noreturn]] void ThrowReadError() const;
  bool ReadHere(std::size_t count);
  void StartReadingAhead();
  bool TakeBlock();
  void Bridge(std::size_t count);

  FileSystem& fileSystem_;
  std::string path_;
  NativeHandle handle_ = INVALID_NATIVE_HANDLE;
  SystemError readError_;  // why the last read failed; none when the file ended early
  std::int64_t size_ = 0;
  FileStamp opened_;
  std::int64_t read_ = 0;  // bytes read on this thread
  InputBuffers& buffers_;
  char* buffer_ = nullptr;    // nullptr once closed
  std::size_t begin_ = 0;     // first unconsumed byte
  std::size_t end_ = 0;       // one past the last buffered byte
  bool readingHere_ = false;  // no thread could be started
  ReadAhead::Look look_ = ReadAhead::Look::Nothing;
  bool bufferMayHoldSplitBytes_ = true;

  // The bytes after buffer_'s, read ahead: next_[nextBegin_, nextEnd_), then
  // whatever blocks follow while afterNext_ says ReadAhead::End::More.
  std::unique_ptr<ReadAhead> readAhead_;
  char* next_ = nullptr;
  std::size_t nextBegin_ = 0;
  std::size_t nextEnd_ = 0;
  ReadAhead::End afterNext_ = ReadAhead::End::More;
  bool nextMayHoldSplitBytes_ = true;
};

}  // namespace kalvoran
