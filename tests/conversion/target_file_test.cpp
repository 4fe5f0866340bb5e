#include "target_file.h"

#include <gtest/gtest.h>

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

// Notes where each write ends in its file.
class WatchingFileSystem final : public testing::ForwardingFileSystem {
 public:
  std::int64_t Write(NativeHandle file, const char* data, std::size_t count) override {
    const std::int64_t put = native_.Write(file, data, count);
    if (put > 0) size += put;
    writeEnds.push_back(size);
    return put;
  }
  std::int64_t size = 0;
  std::vector<std::int64_t> writeEnds;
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

}  // namespace
}  // namespace kalvoran
