#include "target_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "forwarding_file_system.h"
#include "io_buffer_size.h"
#include "line_ends.h"
#include "temp_dir.h"

namespace kalvoran {
namespace {

using testing::ReadFile;

// Notes where each write ends in its file and what room was asked for.
class WatchingFileSystem final : public testing::ForwardingFileSystem {
 public:
  std::int64_t Write(NativeHandle file, const char* data, std::size_t count) override {
    const std::int64_t put = native_.Write(file, data, count);
    if (put > 0) size += put;
    writeEnds.push_back(size);
    return put;
  }
  void Reserve(NativeHandle file, std::int64_t bytes) override {
    reserved.push_back({size, bytes});
    native_.Reserve(file, bytes);
  }
  void ReleaseReserve(NativeHandle file) override {
    ++released;
    native_.ReleaseReserve(file);
  }

  struct Reservation {
    std::int64_t sizeThen;
    std::int64_t bytes;
  };
  std::int64_t size = 0;
  std::vector<std::int64_t> writeEnds;
  std::vector<Reservation> reserved;
  int released = 0;
};

// Lines of changing length, as records with trimmed fields make them.
std::string Line(int number) {
  return std::string(250 + number % 60, static_cast<char>('a' + number % 26));
}

void WriteLines(TargetFile& target, int count, std::string& expected) {
  for (int number = 0; number < count; ++number) {
    const std::string line = Line(number);
    char* space = target.LineSpace(line.size());
    ASSERT_NE(space, nullptr);
    line.copy(space, line.size());
    target.CommitLine(line.size(), CRLF);
    expected += line + "\r\n";
  }
}

// A full buffer goes to the system up to a page boundary of the file, and
// the bytes after it wait for the next write, so that no write leaves a page
// half-filled; a buffer with no room for that is written whole. The file
// holds every byte in order either way.
TEST(TargetFile, FullBufferIsWrittenUpToAPageBoundary) {
  struct Case {
    std::size_t bufferBytes;
    bool pageAligned;
  };
  for (const Case& test : {Case{64 * 1024, true}, Case{WRITE_ALIGNMENT + 200, false}}) {
    testing::TempDir dir;
    WatchingFileSystem fileSystem;
    std::vector<char> buffer(test.bufferBytes);
    std::string expected = "Header\r\n";
    {
      TargetFile target(fileSystem, dir / "T.csv", buffer);
      target.WriteLine("Header", CRLF);
      WriteLines(target, 2000, expected);
      target.PutInPlace();
    }
    EXPECT_EQ(ReadFile(dir / "T.csv"), expected) << "buffer " << test.bufferBytes;
    ASSERT_GT(fileSystem.writeEnds.size(), 2u);
    if (!test.pageAligned) continue;
    for (std::size_t write = 0; write + 1 < fileSystem.writeEnds.size(); ++write) {
      EXPECT_EQ(fileSystem.writeEnds[write] % WRITE_ALIGNMENT, 0)
          << "write " << write << " ends at " << fileSystem.writeEnds[write];
    }
  }
}

// A group file's room is allocated ahead in steps while it grows: never
// less than what is written, never more than about the file again, and
// given back when the file is parked or put in place.
TEST(TargetFile, RoomGrowsWithTheFile) {
  testing::TempDir dir;
  WatchingFileSystem fileSystem;
  std::vector<char> buffer(64 * 1024);
  std::string expected;
  {
    TargetFile target(fileSystem, dir / "G.csv", buffer);
    target.ReserveAsItGrows();
    WriteLines(target, 4000, expected);
    target.Park();
    target.Resume(buffer);
    WriteLines(target, 4000, expected);
    target.PutInPlace();
  }
  EXPECT_EQ(ReadFile(dir / "G.csv"), expected);
  ASSERT_GE(fileSystem.reserved.size(), 3u);
  EXPECT_LT(fileSystem.reserved.size(), fileSystem.writeEnds.size() / 4);
  for (const auto& [sizeThen, bytes] : fileSystem.reserved) {
    EXPECT_GT(bytes, sizeThen);
    EXPECT_LE(bytes - sizeThen, std::max<std::int64_t>(2 * sizeThen, std::int64_t{2} << 20));
  }
  EXPECT_EQ(fileSystem.released, 2);
}

}  // namespace
}  // namespace kalvoran
