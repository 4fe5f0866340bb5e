// A price file larger than 4 GiB, generated as it is read and checked as it
// is written, so the test needs no disk space: the records past 2^32 bytes
// must come out in order and at their own offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "price_records.h"
#include "record_formatter.h"
#include "recording_host.h"

namespace kalvoran::testing {
namespace {

// Each input record is followed by "\r\n", hence the 2. The type is 64-bit so that the products
// and offsets built from it do not wrap past 2^32.
constexpr std::int64_t kRecordLength = PD_2012_WIDTH + 2;
// The record that holds byte 2^32, and a few after it.
constexpr std::int64_t kRecords = (std::int64_t{1} << 32) / kRecordLength + 4;
// Zero-based, so the digits fill indices 1 to 12 of the record.
constexpr std::size_t kNumberOffset = 1;  // positions 2-13 of the record
constexpr std::size_t kNumberDigits = 12;

// Fills the field from its last digit backwards, padding with zeros: 42 becomes "000000000042".
// The fixed width keeps every record the same length; digits beyond the twelfth would be dropped.
void PutNumber(char* at, std::int64_t number) {
  for (std::size_t i = kNumberDigits; i-- > 0; number /= 10) {
    at[i] = static_cast<char>('0' + number % 10);
  }
}

std::int64_t GetNumber(const char* at) {
  std::int64_t number = 0;
  for (std::size_t i = 0; i < kNumberDigits; ++i) number = number * 10 + (at[i] - '0');
  return number;
}

// Serves one generated input of kRecords numbered records and takes every
// target file, checking that output line k carries record number k.
class GeneratedFileSystem final : public FileSystem {
 public:
  static constexpr NativeHandle kInput = 3;
  static constexpr NativeHandle kTarget = 4;

  // Formats one sample record to learn the length of an output line, plus 2 for its line end.
  // Take() cuts the output by this one length, so it relies on all data lines being equally long.
  GeneratedFileSystem() : record_(PriceRecord(PD_2012_WIDTH, 0, "07") + "\r\n") {
    std::string hwg;
    std::string line;
    FormatDataline(false, PD_2012_WIDTH, record_, hwg, line);
    outputLineLength_ = line.size() + 2;
    expectedHeader_ = std::string(PD_2012_HEADER) + "\r\n";
  }

  bool IsDirectory(const std::string&) override { return false; }
  SystemResult<NativeHandle> OpenForReading(const std::string&) override { return kInput; }
  // Every target gets the same handle and Write() ignores it, so all output forms one checked
  // stream. That suits one input converted into one target file.
  SystemResult<StagedFile> CreateStaged(const std::string&) override {
    return StagedFile{kTarget, {}};
  }
  SystemResult<void> Park(NativeHandle, const std::string&, std::string&) override {
    return SystemError{"not here"};
  }
  SystemResult<NativeHandle> ReopenStaged(const std::string&, const FileIdentity&) override {
    return SystemError{"not here"};
  }
  SystemResult<void> PutInPlace(NativeHandle, std::string&, const std::string&) override {
    return {};
  }
  void Discard(NativeHandle, const std::string&) override {}
  SystemResult<FileStamp> Stamp(NativeHandle) override {
    FileStamp stamp;
    stamp.size = kRecords * kRecordLength;
    return stamp;
  }

  // Continues at readOffset_ whatever the handle, and returns 0 once all records are served.
  SystemResult<std::size_t> Read(NativeHandle, char* buffer, std::size_t count) override {
    const std::int64_t left = kRecords * kRecordLength - readOffset_;
    const std::size_t served = static_cast<std::size_t>(std::min<std::int64_t>(count, left));
    for (std::size_t done = 0; done < served;) {
      const std::int64_t record = readOffset_ / kRecordLength;
      const auto within = static_cast<std::size_t>(readOffset_ % kRecordLength);
      // The number is set again for each piece, because a buffer may end inside a record. If a
      // read stops 10 bytes into record 5, the next one computes record 5 and within 10 and goes
      // on from there.
      PutNumber(record_.data() + kNumberOffset, record);
      const std::size_t piece = std::min(served - done, record_.size() - within);
      std::memcpy(buffer + done, record_.data() + within, piece);
      done += piece;
      readOffset_ += static_cast<std::int64_t>(piece);
    }
    return served;
  }

  SystemResult<std::size_t> Write(NativeHandle, const char* data, std::size_t count) override {
    bytesWritten_ += static_cast<std::int64_t>(count);
    // Take() consumes at least one byte each time, since carry_ is always shorter than the line it
    // waits for, so the loop ends.
    for (std::size_t taken = 0; taken < count;) taken += Take(data + taken, count - taken);
    return count;
  }

  SystemResult<void> Close(NativeHandle) override { return {}; }
  // Derived from the handle, so that input and target have different identities.
  SystemResult<FileIdentity> Identify(NativeHandle file) override {
    return FileIdentity{0, static_cast<std::uint64_t>(file)};
  }
  std::optional<FileIdentity> IdentifyPath(const std::string&) override { return std::nullopt; }
  std::optional<FileIdentity> IdentifyFolder(const std::string&) override { return std::nullopt; }

  std::int64_t BytesWritten() const { return bytesWritten_; }
  std::int64_t LinesChecked() const { return linesChecked_; }
  std::int64_t Mismatches() const { return mismatches_; }
  std::size_t OutputLineLength() const { return outputLineLength_; }

 private:
  // Consumes the start of data: whole lines in place, a line cut by the end
  // of the write through a carry.
  std::size_t Take(const char* data, std::size_t count) {
    // Fixed before Check() runs, because checking the header sets headerDone_ and so changes the
    // length expected next.
    const std::size_t wanted = (headerDone_ ? outputLineLength_ : expectedHeader_.size());
    if (carry_.empty() && count >= wanted) {
      Check(data);
      return wanted;
    }
    // With lines of 100 bytes and 30 already carried, at most 70 more are taken. A shorter write
    // only lengthens the carry.
    const std::size_t piece = std::min(count, wanted - carry_.size());
    carry_.append(data, piece);
    if (carry_.size() == wanted) {
      Check(carry_.data());
      carry_.clear();
    }
    return piece;
  }

  // The caller must pass a complete line; it is not null-terminated. Of a data line only the
  // number and the last byte are compared.
  void Check(const char* line) {
    if (!headerDone_) {
      headerDone_ = true;
      if (std::memcmp(line, expectedHeader_.data(), expectedHeader_.size()) != 0) ++mismatches_;
      return;
    }
    // Field 1 and its ";" come first, then the number.
    if (GetNumber(line + 2) != linesChecked_ || line[outputLineLength_ - 1] != '\n') {
      ++mismatches_;
    }
    // Advances after a mismatch too, so a single wrong number counts once, while a lost line makes
    // the following ones mismatch as well.
    ++linesChecked_;
  }

  std::string record_;
  // Never reset, so one object serves the input for a single pass.
  std::int64_t readOffset_ = 0;
  std::string expectedHeader_;
  std::size_t outputLineLength_ = 0;
  bool headerDone_ = false;
  std::string carry_;
  std::int64_t bytesWritten_ = 0;
  std::int64_t linesChecked_ = 0;
  std::int64_t mismatches_ = 0;
};

TEST(LargeFileTest, RecordsPastFourGibibytesAreConvertedAtTheirOffsets) {
  static_assert(kRecords * kRecordLength > (std::int64_t{1} << 32));
  GeneratedFileSystem fileSystem;
  RecordingHost host;
  host.zielVerzeichnis = "/generated/";
  const std::vector<std::string> files{"/generated/HUGE.DAT"};

  RunOn(host, files, fileSystem);

  ASSERT_FALSE(host.log.empty());
  EXPECT_EQ(host.log.back(), "Job done!");
  EXPECT_NE(
      std::find(host.log.begin(), host.log.end(),
                std::to_string(kRecords) + " Zeilen in Datei /generated/HUGE.DAT.csv geschrieben."),
      host.log.end());
  // Needed beside the mismatch count, which would also be 0 if no line had been written.
  EXPECT_EQ(fileSystem.LinesChecked(), kRecords);
  EXPECT_EQ(fileSystem.Mismatches(), 0);
  // Also catches an incomplete line at the end, which would stay in carry_ without being checked.
  EXPECT_EQ(fileSystem.BytesWritten(),
            static_cast<std::int64_t>(PD_2012_HEADER.size() + 2) +
                kRecords * static_cast<std::int64_t>(fileSystem.OutputLineLength()));
}

}  // namespace
}  // namespace kalvoran::testing
