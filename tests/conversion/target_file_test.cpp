#include "target_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "conversion_error.h"
#include "filling_file_system.h"
#include "forwarding_file_system.h"
#include "io_buffer_size.h"
#include "line_ends.h"
#include "platform/system_error_text.h"
#include "system_error_code.h"
#include "temp_dir.h"
#include "write_behind.h"

namespace kalvoran {
namespace {

using testing::ReadFile;

// Notes where each write ends in its file.
class WatchingFileSystem final : public testing::ForwardingFileSystem {
 public:
  SystemResult<std::size_t> Write(NativeHandle file, const char* data, std::size_t count) override {
    const SystemResult<std::size_t> put = native_.Write(file, data, count);
    if (put) size += static_cast<std::int64_t>(*put);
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
// holds every byte in order either way, also when the buffer's halves are
// written behind.
TEST(TargetFile, FullBufferIsWrittenUpToAPageBoundary) {
  struct Case {
    std::size_t bufferBytes;
    bool pageAligned;
    bool writeBehind;
  };
  for (const Case& test : {Case{64 * 1024, true, false}, Case{WRITE_ALIGNMENT + 200, false, false},
                           Case{64 * 1024, true, true}, Case{WRITE_ALIGNMENT + 200, false, true}}) {
    SCOPED_TRACE(::testing::Message()
                 << "buffer " << test.bufferBytes << ", write behind " << test.writeBehind);
    testing::TempDir dir;
    WatchingFileSystem fileSystem;
    WriteBehind writeBehind(fileSystem, 1);
    std::vector<char> buffer(test.bufferBytes);
    std::string expected = "Header\r\n";
    {
      TargetFile target(fileSystem, dir / "T.csv", buffer,
                        test.writeBehind ? &writeBehind : nullptr);
      target.WriteLine("Header", CRLF);
      WriteLines(target, 2000, expected);
      target.PutInPlace();
    }
    EXPECT_EQ(ReadFile(dir / "T.csv"), expected);
    ASSERT_GT(fileSystem.writeEnds.size(), 2u);
    if (!test.pageAligned) continue;
    for (std::size_t write = 0; write + 1 < fileSystem.writeEnds.size(); ++write) {
      EXPECT_EQ(fileSystem.writeEnds[write] % WRITE_ALIGNMENT, 0)
          << "write " << write << " ends at " << fileSystem.writeEnds[write];
    }
  }
}

std::string GroupName(int file) {
  std::string name = "G0.csv";
  name[1] = static_cast<char>('0' + file);
  return name;
}

// Files that take turns, as group files do, each get their own lines in
// order while their halves go to the system behind.
TEST(TargetFile, FilesWritingBehindInTurnsKeepTheirLinesApart) {
  testing::TempDir dir;
  testing::ForwardingFileSystem fileSystem;
  WriteBehind writeBehind(fileSystem, 1);
  std::vector<char> buffers(3 * 8192);
  std::vector<std::string> expected(3);
  {
    std::vector<std::unique_ptr<TargetFile>> targets;
    for (int file = 0; file < 3; ++file) {
      targets.push_back(std::make_unique<TargetFile>(fileSystem, dir / GroupName(file),
                                                     std::span(buffers).subspan(file * 8192, 8192),
                                                     &writeBehind));
    }
    for (int number = 0; number < 3000; ++number) {
      const std::string line = Line(number);
      targets[number % 3]->WriteLine(line, CRLF);
      expected[number % 3] += line + "\r\n";
    }
    for (auto& target : targets) target->PutInPlace();
  }
  for (int file = 0; file < 3; ++file) {
    EXPECT_EQ(ReadFile(dir / GroupName(file)), expected[file]) << file;
  }
}

// A write that fails behind the lines fails the file at its next step: the
// next write or the placing, whichever comes first; what stood at the name
// stays.
TEST(TargetFile, WriteFailingBehindFailsTheFileAndKeepsWhatWasThere) {
  struct Case {
    int lines;  // after the first full half
    const char* step;
  };
  for (const Case& test : {Case{0, "placing"}, Case{200, "writing"}}) {
    SCOPED_TRACE(test.step);
    testing::TempDir dir;
    const std::string path = dir / "T.csv";
    testing::WriteFile(path, "old\r\n");
    testing::FillingFileSystem fileSystem(1000);
    WriteBehind writeBehind(fileSystem, 1);
    std::vector<char> buffer(16 * 1024);
    const auto run = [&] {
      TargetFile target(fileSystem, path, buffer, &writeBehind);
      std::string unused;
      WriteLines(target, 40 + test.lines, unused);  // the first half is full after about 29
      target.PutInPlace();
    };
    try {
      run();
      ADD_FAILURE() << "no failure reported";
    } catch (const ConversionError& failure) {
      EXPECT_EQ(failure.what(), "Stream-Schreibfehler: Datei \"" + path +
                                    "\" kann nicht geschrieben werden. " +
                                    SystemErrorText(testing::DISK_FULL_CODE));
      EXPECT_EQ(failure.Cause(), FailureCause::DiskFull);
    }
    EXPECT_EQ(ReadFile(path), "old\r\n");
  }
}

}  // namespace
}  // namespace kalvoran
