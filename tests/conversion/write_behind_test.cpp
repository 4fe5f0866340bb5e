#include "write_behind.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "forwarding_file_system.h"
#include "temp_dir.h"

namespace kalvoran {
namespace {

using testing::ReadFile;

// Holds every write to one file until the test lets it go, so that the
// write-behind thread is known to be busy.
class HoldingFileSystem final : public testing::ForwardingFileSystem {
 public:
  NativeHandle held = INVALID_NATIVE_HANDLE;

  SystemResult<std::size_t> Write(NativeHandle file, const char* data, std::size_t count) override {
    if (file == held) {
      std::unique_lock lock(mutex_);
      holding_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    return native_.Write(file, data, count);
  }
  void AwaitHolding() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool released_ = false;
};

NativeHandle Create(FileSystem& fileSystem, const std::string& path, std::string& staging) {
  SystemResult<StagedFile> staged = fileSystem.CreateStaged(path);
  EXPECT_TRUE(staged);
  if (!staged) return INVALID_NATIVE_HANDLE;
  staging = std::move(staged->staging);
  return staged->file;
}

void Place(FileSystem& fileSystem, NativeHandle file, std::string& staging,
           const std::string& path) {
  EXPECT_TRUE(fileSystem.PutInPlace(file, staging, path));
}

// A write no thread has begun is carried out by the caller that needs it
// done, so that a busy or starved thread never holds up another file.
TEST(WriteBehind, WriteNotBegunIsCarriedOutByItsCaller) {
  testing::TempDir dir;
  HoldingFileSystem fileSystem;
  std::string stagingA, stagingB;
  const std::string pathA = dir / "A.csv", pathB = dir / "B.csv";
  const NativeHandle a = Create(fileSystem, pathA, stagingA);
  const NativeHandle b = Create(fileSystem, pathB, stagingB);
  fileSystem.held = a;
  const std::string bytesA = "held\r\n", bytesB = "taken over\r\n";
  {
    WriteBehind writeBehind(fileSystem, 1);
    WriteBehind::Write writeA{a, bytesA.data(), bytesA.size()};
    WriteBehind::Write writeB{b, bytesB.data(), bytesB.size()};
    ASSERT_TRUE(writeBehind.Post(writeA));
    fileSystem.AwaitHolding();
    ASSERT_TRUE(writeBehind.Post(writeB));
    EXPECT_TRUE(writeBehind.Wait(writeB));  // returns while the thread still holds A
    EXPECT_FALSE(writeA.done);
    fileSystem.Release();
    EXPECT_TRUE(writeBehind.Wait(writeA));
  }
  Place(fileSystem, a, stagingA, pathA);
  Place(fileSystem, b, stagingB, pathB);
  EXPECT_EQ(ReadFile(pathA), bytesA);
  EXPECT_EQ(ReadFile(pathB), bytesB);
}

// A file system that fails or throws on the thread fails the write; nothing
// leaves the thread.
TEST(WriteBehind, FailedOrThrowingWriteIsReportedToTheWaiter) {
  class FailingFileSystem final : public testing::ForwardingFileSystem {
   public:
    bool throws = false;
    SystemResult<std::size_t> Write(NativeHandle, const char*, std::size_t) override {
      if (throws) throw std::runtime_error("gone");
      return SystemError{"gone"};
    }
  };
  for (const bool throws : {false, true}) {
    FailingFileSystem fileSystem;
    fileSystem.throws = throws;
    WriteBehind writeBehind(fileSystem, 1);
    const std::string bytes = "x";
    WriteBehind::Write write{INVALID_NATIVE_HANDLE, bytes.data(), bytes.size()};
    ASSERT_TRUE(writeBehind.Post(write));
    EXPECT_FALSE(writeBehind.Wait(write)) << "throws " << throws;
  }
}

}  // namespace
}  // namespace kalvoran
