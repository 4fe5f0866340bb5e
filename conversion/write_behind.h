#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/file_system.h"

namespace kalvoran {

// Hands full target buffers to the system on a thread of its own, so that
// the system's copy into its cache overlaps with the formatting of the next
// lines: in split mode, with a hundred files written in turns, the writes
// are as much of a run as all the rest. Writes are carried out in the order
// posted. The thread starts with the first write posted, so that a run of
// small files starts none. A write the thread has not begun when its file
// needs it done is written by the caller itself: on a loaded machine the
// thread may get no core in time, and waiting for it would be slower than
// writing without it. The thread never outlives this object.
class WriteBehind final {
 public:
  // One posted write, owned by the caller until Wait has answered.
  struct Write {
    NativeHandle file = INVALID_NATIVE_HANDLE;
    const char* data = nullptr;
    std::size_t count = 0;
    bool failed = false;  // the system took less than count, or threw
    // Set by the thread with the lock held; read without it first, since a
    // file's last write is mostly long done when the file needs it done.
    std::atomic<bool> done{true};
  };

  explicit WriteBehind(FileSystem& fileSystem);
  // Waits for a write under way to return and ends the thread; writes not
  // begun are dropped, so every caller waits for its own before.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Queues count bytes at data for file; the bytes must stay until Wait.
  // False when no thread can be had: the caller then writes itself.
  bool Post(Write& write);
  // Returns once the write is done, carrying it out here when the thread
  // has not begun it; false when it failed.
  bool Wait(Write& write);

 private:
  void Run();
  static void Carry(FileSystem& fileSystem, Write& write);

  FileSystem& fileSystem_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::condition_variable done_;
  std::deque<Write*> queue_;  // posted, not begun
  bool stopping_ = false;
  bool noThread_ = false;
  std::thread thread_;
};

}  // namespace kalvoran
