// Reading an input through its buffers: the bytes come out whole and in
// order across the seams between read-ahead blocks, a file that delivers
// less than it promised fails where the missing bytes are needed, and the
// reading ends with the file on every way out.
#include "input_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "conversion_error.h"
#include "io_buffer_size.h"

namespace kalvoran {
namespace {

constexpr NativeHandle kInput = 3;
constexpr std::size_t kRecord = 297;

// Several blocks of bytes that differ from record to record, so that a byte
// out of place shows.
std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>('A' + (state >> 16) % 26);
  }
  return bytes;
}

// Serves one file from memory in reads of at most `piece` bytes. The file
// may deliver only its first `deliveredBytes` and then end or fail. Reads
// come from the read-ahead thread; the checks that no read overlaps the
// close are atomic.
class MemoryFileSystem final : public FileSystem {
 public:
  enum class After { End, Failure };

  MemoryFileSystem(std::string bytes, std::size_t piece)
      : bytes_(std::move(bytes)), piece_(piece), delivered_(bytes_.size()) {}

  void CutAt(std::size_t deliveredBytes, After after) {
    delivered_ = deliveredBytes;
    after_ = after;
  }
  void SlowReads(std::chrono::milliseconds delay) { delay_ = delay; }

  bool IsDirectory(const std::string&) override { return false; }
  SystemResult<NativeHandle> OpenForReading(const std::string&) override { return kInput; }
  SystemResult<StagedFile> CreateStaged(const std::string&) override { return NotHere(); }
  SystemResult<void> Park(NativeHandle, const std::string&, std::string&) override {
    return NotHere();
  }
  SystemResult<NativeHandle> ReopenStaged(const std::string&, const FileIdentity&) override {
    return NotHere();
  }
  SystemResult<void> PutInPlace(NativeHandle, std::string&, const std::string&) override {
    return NotHere();
  }
  void Discard(NativeHandle, const std::string&) override {}
  SystemResult<FileStamp> Stamp(NativeHandle) override {
    FileStamp stamp;
    stamp.size = static_cast<std::int64_t>(bytes_.size());
    return stamp;
  }
  SystemResult<std::size_t> Read(NativeHandle, char* buffer, std::size_t count) override {
    if (closed_) readsAfterClose_++;
    std::this_thread::sleep_for(delay_);
    const std::size_t at = offset_;
    if (at >= delivered_) {
      if (after_ == After::Failure) return SystemError{"the medium went away"};
      return std::size_t{0};
    }
    const std::size_t served = std::min({count, piece_, delivered_ - at});
    std::memcpy(buffer, bytes_.data() + at, served);
    offset_ = at + served;
    if (closed_) readsAfterClose_++;
    return served;
  }
  SystemResult<std::size_t> Write(NativeHandle, const char*, std::size_t) override {
    return NotHere();
  }
  SystemResult<void> Close(NativeHandle) override {
    closes_++;
    closed_ = true;
    return {};
  }
  SystemResult<FileIdentity> Identify(NativeHandle) override { return NotHere(); }
  std::optional<FileIdentity> IdentifyPath(const std::string&) override { return std::nullopt; }
  std::optional<FileIdentity> IdentifyFolder(const std::string&) override { return std::nullopt; }

  static SystemError NotHere() { return SystemError{"not here"}; }

  int ReadsAfterClose() const { return readsAfterClose_; }
  int Closes() const { return closes_; }
  std::size_t Offset() const { return offset_; }

 private:
  const std::string bytes_;
  const std::size_t piece_;
  std::size_t delivered_;
  After after_ = After::End;
  std::chrono::milliseconds delay_{0};
  std::atomic<std::size_t> offset_ = 0;
  std::atomic<bool> closed_ = false;
  std::atomic<int> readsAfterClose_ = 0;
  std::atomic<int> closes_ = 0;
};

// How the conversion takes its bytes: record by record, looking one record
// further first (as at the last record), or in odd steps that end anywhere.
enum class Steps { Records, PeekTwoTakeOne, OddSteps };

struct SeamCase {
  const char* name;
  std::size_t piece;
  Steps steps;
};

TEST(InputFileTest, BytesComeOutWholeAndInOrderAcrossBlockSeams) {
  const std::string bytes = Bytes(3 * IO_BUFFER_SIZE + 5 * kRecord + 123);
  const SeamCase cases[] = {
      {"whole reads, records", IO_BUFFER_SIZE, Steps::Records},
      {"whole reads, peek ahead", IO_BUFFER_SIZE, Steps::PeekTwoTakeOne},
      {"whole reads, odd steps", IO_BUFFER_SIZE, Steps::OddSteps},
      {"short reads, records", 1000, Steps::Records},
      {"short reads, peek ahead", 1000, Steps::PeekTwoTakeOne},
      {"short reads, odd steps", 4093, Steps::OddSteps},
  };
  // One run's buffers for every case: a file must not see what the one
  // before left in them.
  InputBuffers buffers;
  for (const SeamCase& seam : cases) {
    SCOPED_TRACE(seam.name);
    MemoryFileSystem fileSystem(bytes, seam.piece);
    InputFile input(fileSystem, "PREISE.DAT", buffers);
    std::string read;
    std::size_t step = seam.steps == Steps::OddSteps ? 4093 : kRecord;
    while (read.size() < bytes.size()) {
      const std::size_t count = std::min(step, bytes.size() - read.size());
      if (seam.steps == Steps::PeekTwoTakeOne) {
        const std::string_view ahead = input.Peek(2 * kRecord);
        ASSERT_EQ(ahead, std::string_view(bytes).substr(read.size(), 2 * kRecord));
      }
      const std::string_view taken = input.Next(count);
      ASSERT_EQ(taken, std::string_view(bytes).substr(read.size(), count)) << read.size();
      read.append(taken);
      if (seam.steps == Steps::OddSteps) step = step % 7919 + 2048;
    }
    EXPECT_EQ(input.Peek(kRecord), "");
    EXPECT_THROW(input.Next(1), ConversionError);
  }
}

struct CutCase {
  const char* name;
  MemoryFileSystem::After after;
  bool peekThrows;  // a failing read fails a look ahead too; an early end does not
};

TEST(InputFileTest, AFileThatDeliversLessFailsWhereTheMissingBytesAreNeeded) {
  const std::string bytes = Bytes(4 * IO_BUFFER_SIZE);
  // Inside the third block, in the middle of a record.
  const std::size_t cut = (2 * IO_BUFFER_SIZE / kRecord + 1000) * kRecord + 100;
  const std::size_t wholeRecords = cut / kRecord;
  for (const CutCase& cutCase : {CutCase{"file ends early", MemoryFileSystem::After::End, false},
                                 CutCase{"read fails", MemoryFileSystem::After::Failure, true}}) {
    SCOPED_TRACE(cutCase.name);
    MemoryFileSystem fileSystem(bytes, IO_BUFFER_SIZE);
    fileSystem.CutAt(cut, cutCase.after);
    InputBuffers buffers;
    InputFile input(fileSystem, "PREISE.DAT", buffers);
    for (std::size_t record = 0; record < wholeRecords; ++record) {
      ASSERT_EQ(input.Next(kRecord), std::string_view(bytes).substr(record * kRecord, kRecord));
    }
    if (cutCase.peekThrows) {
      EXPECT_THROW(input.Peek(kRecord), ConversionError);
    } else {
      EXPECT_EQ(input.Peek(kRecord), std::string_view(bytes).substr(wholeRecords * kRecord, 100));
    }
    try {
      input.Next(kRecord);
      ADD_FAILURE() << "no failure";
    } catch (const ConversionError& failure) {
      EXPECT_TRUE(std::string(failure.what()).starts_with("Stream-Lesefehler: Datei \""))
          << failure.what();
    }
  }
}

TEST(InputFileTest, ClosingMidFileEndsTheReadingBeforeTheFileCloses) {
  const std::string bytes = Bytes(8 * IO_BUFFER_SIZE);
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "slow reads" : "fast reads");
    MemoryFileSystem fileSystem(bytes, IO_BUFFER_SIZE / 4);
    if (slow) fileSystem.SlowReads(std::chrono::milliseconds(20));
    InputBuffers buffers;
    {
      InputFile input(fileSystem, "PREISE.DAT", buffers);
      // Into the second block, so that the third one is being read.
      input.Next(IO_BUFFER_SIZE - 10);
      input.Next(kRecord);
      input.Next(kRecord);
      input.Close();
      EXPECT_EQ(fileSystem.Closes(), 1);
      input.Close();
    }
    EXPECT_EQ(fileSystem.Closes(), 1);
    EXPECT_EQ(fileSystem.ReadsAfterClose(), 0);
    // Never more than the current block and the one read ahead.
    EXPECT_LE(fileSystem.Offset(), 3 * IO_BUFFER_SIZE);
  }
}

}  // namespace
}  // namespace kalvoran
