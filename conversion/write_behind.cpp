#include "write_behind.h"

#include <algorithm>
#include <system_error>

#include "platform/usable_processors.h"

namespace kalvoran {

std::size_t WriteBehind::ThreadsFor(unsigned processors) {
  if (processors <= 1) return 0;
  return std::clamp<std::size_t>(processors > 2 ? processors - 2 : 1, 1, MAX_THREADS);
}

WriteBehind::WriteBehind(FileSystem& fileSystem, std::optional<std::size_t> threads)
    : fileSystem_(fileSystem), threadsWanted_(threads) {}

WriteBehind::~WriteBehind() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  posted_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

// The processors are asked for when the first write comes, so that a run
// of small files that never writes behind never asks.
void WriteBehind::Start() {
  started_ = true;
  const std::size_t wanted =
      std::min(threadsWanted_ ? *threadsWanted_ : ThreadsFor(UsableProcessors()), MAX_THREADS);
  for (std::size_t i = 0; i < wanted; ++i) {
    try {
      threads_[i] = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      return;  // as many as could be had
    }
  }
}

bool WriteBehind::Post(Write& write) {
  // started_ is read and set without the lock, so posts must not come from two threads at once.
  if (!started_) Start();
  if (!threads_[0].joinable()) return false;
  write.failed = false;
  write.done.store(false, std::memory_order_relaxed);
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(&write);
  }
  posted_.notify_one();
  return true;
}

bool WriteBehind::Wait(Write& write) {
  // The acquire pairs with the release in Run, so failed is read as the worker left it.
  if (write.done.load(std::memory_order_acquire)) return !write.failed;
  std::unique_lock lock(mutex_);
  const auto queued = std::find(queue_.begin(), queue_.end(), &write);
  if (queued != queue_.end()) {
    // Not begun, and once out of the queue it will not be.
    queue_.erase(queued);
    lock.unlock();
    Carry(fileSystem_, write);
    write.done.store(true, std::memory_order_relaxed);
    return !write.failed;
  }
  done_.wait(lock, [&write] { return write.done.load(std::memory_order_relaxed); });
  return !write.failed;
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    posted_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Write* const write = queue_.front();
    queue_.pop_front();
    lock.unlock();
    Carry(fileSystem_, *write);
    lock.lock();
    // Set under the lock, so that a waiter cannot find done false, miss the notice and then sleep
    // on.
    write->done.store(true, std::memory_order_release);
    done_.notify_all();
  }
}

// Nothing may leave the thread; a file system that throws has failed.
void WriteBehind::Carry(FileSystem& fileSystem, Write& write) {
  try {
    write.failed = false;
    if (const SystemResult<void> written = fileSystem.WriteAll(write.file, write.data, write.count);
        !written) {
      write.failed = true;
      write.error = written.Error();
    } else if (write.sync) {
      if (const SystemResult<void> synced = fileSystem.SyncData(write.file); !synced) {
        write.failed = true;
        write.syncError = synced.Error();
      }
    }
  } catch (...) {
    write.failed = true;
  }
}

}  // namespace kalvoran
