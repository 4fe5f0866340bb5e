#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/file_system.h"

namespace kalvoran {

// Hands full target buffers to the system on threads of their own, so that
// the system's copy into its cache overlaps with the formatting of the next
// lines: in split mode, with a hundred files written in turns, the writes
// take as long as all the rest of a run, and one thread alone kept the
// caller waiting for it. Writes are taken up in the order posted; a caller
// has at most one write of a file under way, so each file gets its bytes in
// order. The threads start with the first write posted, so that a run of
// small files starts none. A write no thread has begun when its file needs
// it done is written by the caller itself: on a loaded machine the threads
// may get no core in time, and waiting for them would be slower than
// writing without them. The threads never outlive this object.
class WriteBehind final {
 public:
  // One posted write, owned by the caller until Wait has answered.
  struct Write {
    NativeHandle file = INVALID_NATIVE_HANDLE;
    const char* data = nullptr;
    std::size_t count = 0;
    bool failed = false;  // the system took less than count, or threw
    SystemError error{};  // why, as the system told it
    // Read without the lock first, since a file's last write is mostly long
    // done when the file needs it done.
    std::atomic<bool> done{true};
  };

  // Up to two threads, fewer where the process may use few processors.
  static constexpr std::size_t MAX_THREADS = 2;

  // How many threads write behind for a process that may run on that many
  // processors: the caller and the read-ahead keep one each where there are
  // enough; on a single processor a thread would only take turns with the
  // caller, which then writes itself.
  static std::size_t ThreadsFor(unsigned processors);

  // threads: how many to start at most; by default as many as the
  // processors this process may run on allow.
  explicit WriteBehind(FileSystem& fileSystem, std::optional<std::size_t> threads = std::nullopt);
  // Waits for the writes under way to return and ends the threads; writes
  // not begun are dropped, so every caller waits for its own before.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Queues count bytes at data for file; the bytes must stay until Wait.
  // False when no thread can be had: the caller then writes itself.
  bool Post(Write& write);
  // Returns once the write is done, carrying it out here when no thread
  // has begun it; false when it failed.
  bool Wait(Write& write);

 private:
  void Start();
  void Run();
  static void Carry(FileSystem& fileSystem, Write& write);

  FileSystem& fileSystem_;
  const std::optional<std::size_t> threadsWanted_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::condition_variable done_;
  std::deque<Write*> queue_;  // posted, not begun
  bool stopping_ = false;
  bool started_ = false;
  std::array<std::thread, MAX_THREADS> threads_;
};

}  // namespace kalvoran
