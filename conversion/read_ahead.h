#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/file_system.h"

namespace kalvoran {

// Reads the next block of an open file on a thread of its own while the
// caller works on the current one, so that the system's copy into our
// memory overlaps with the conversion. Two buffers take turns: one is the
// caller's, the other is being filled. A block the thread has not begun
// when the caller needs it is read by the caller itself: on a loaded
// machine the thread may get no core in time, and waiting for it would be
// slower than reading without it. The thread never outlives this object.
class ReadAhead final {
 public:
  enum class End {
    More,     // the file may go on
    FileEnd,  // the system reported the end, or `remaining` bytes were read
    Failed,   // a read failed after the bytes of the block
  };

  // What the thread looks for in a block it has read.
  enum class Look {
    Nothing,
    SplitBytes,  // ";" and quotes, for the warning about split columns
  };

  struct Block {
    char* bytes = nullptr;  // the buffer handed over with Give
    std::size_t size = 0;
    End end = End::More;
    SystemError error{};  // why a read failed
    // False only when the block was looked at and holds neither ";" nor a
    // quote.
    bool mayHoldSplitBytes = true;
  };

  // Reads no more than `remaining` bytes in all, in blocks of up to
  // capacity bytes, each into a buffer handed over with Give, which must
  // outlive this object. Throws
  // std::system_error when the system cannot start a thread.
  ReadAhead(FileSystem& fileSystem, NativeHandle file, std::size_t capacity, std::int64_t remaining,
            Look look = Look::Nothing);
  // Waits for a read under way to return and ends the thread.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next block, once it is complete: full, at the end of the file or
  // cut short by a failed read. After a block that is not End::More there
  // are no more, and Take answers an empty End::FileEnd block.
  Block Take();

  // A buffer the caller is done with, to be filled with the next block.
  void Give(char* buffer);

 private:
  void Run();
  Block ReadBlock(char* buffer);
  Block ReadBytes(char* buffer);
  bool Stopping();

  FileSystem& fileSystem_;
  const NativeHandle file_;
  const std::size_t capacity_;
  const Look look_;
  std::int64_t remaining_;  // used by whichever thread holds the buffer to fill

  std::mutex mutex_;
  std::condition_variable changed_;
  char* toFill_ = nullptr;  // handed to the thread, not yet taken up
  Block done_;
  bool blockReady_ = false;
  bool stopping_ = false;
  bool finished_ = false;  // the thread reads no more
  std::thread thread_;     // last: starts when everything else is in place
};

}  // namespace kalvoran
