/*
 * Fills the caller's buffers from a file, one block at a time, on a second thread. Give leaves a
 * buffer in toFill_, Run removes it, reads without the lock and publishes the block in done_ for
 * Take. Whoever removes the pointer from toFill_ owns the buffer and remaining_ until the block is
 * complete.
 */
#include "read_ahead.h"

#include <algorithm>
#include <utility>

#include "record_scan.h"

namespace kalvoran {

ReadAhead::ReadAhead(FileSystem& fileSystem, NativeHandle file, std::size_t capacity,
                     std::int64_t remaining, Look look)
    : fileSystem_(fileSystem),
      file_(file),
      capacity_(capacity),
      look_(look),
      remaining_(remaining),
      thread_([this] { Run(); }) {}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, or Run could miss the notification between its test and its sleep, and
    // join would hang.
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

ReadAhead::Block ReadAhead::Take() {
  std::unique_lock lock(mutex_);
  if (toFill_ != nullptr) {
    // The thread has not begun and, once the buffer is gone, will not.
    char* const buffer = std::exchange(toFill_, nullptr);
    // ReadBytes locks the mutex again through Stopping, so holding it here would deadlock.
    lock.unlock();
    return ReadBlock(buffer);
  }
  changed_.wait(lock, [this] { return blockReady_ || finished_; });
  // The last block sets both flags, so blockReady_ decides: that block is still delivered.
  if (!blockReady_) return Block{nullptr, 0, End::FileEnd, {}};
  blockReady_ = false;
  return done_;
}

// Call it again only after Take has returned the previous block; otherwise both threads could read
// at once.
void ReadAhead::Give(char* buffer) {
  {
    const std::lock_guard lock(mutex_);
    toFill_ = buffer;
  }
  changed_.notify_all();
}

void ReadAhead::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || toFill_ != nullptr; });
    if (stopping_) break;
    char* const buffer = std::exchange(toFill_, nullptr);
    lock.unlock();
    Block block = ReadBlock(buffer);
    lock.lock();
    const bool last = block.end != End::More;
    done_ = block;
    blockReady_ = true;
    changed_.notify_all();
    if (last) break;
  }
  finished_ = true;
  changed_.notify_all();
}

bool ReadAhead::Stopping() {
  const std::lock_guard lock(mutex_);
  return stopping_;
}

ReadAhead::Block ReadAhead::ReadBlock(char* buffer) {
  Block block = ReadBytes(buffer);
  if (look_ == Look::SplitBytes) block.mayHoldSplitBytes = HoldsSplitBytes(block.bytes, block.size);
  return block;
}

ReadAhead::Block ReadAhead::ReadBytes(char* buffer) {
  Block block{buffer, 0, End::More, {}};
  // Nothing may leave the thread; a file system that throws has failed.
  try {
    // Short reads are repeated until the block is full. With capacity 100 and 250 bytes remaining,
    // the blocks hold 100, 100 and 50, and the third is FileEnd.
    while (block.size < capacity_ && remaining_ > 0 && !Stopping()) {
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::int64_t>(capacity_ - block.size, remaining_));
      const SystemResult<std::size_t> got =
          fileSystem_.Read(file_, block.bytes + block.size, wanted);
      if (!got) {
        block.end = End::Failed;
        block.error = got.Error();
        return block;
      }
      if (*got == 0) {
        block.end = End::FileEnd;
        return block;
      }
      block.size += *got;
      remaining_ -= static_cast<std::int64_t>(*got);
    }
  } catch (...) {
    // Bytes read before the throw still count in size; error stays at its default.
    block.end = End::Failed;
    return block;
  }
  if (remaining_ == 0) block.end = End::FileEnd;
  return block;
}

}  // namespace kalvoran
