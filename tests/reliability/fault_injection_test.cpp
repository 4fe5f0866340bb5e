// Every file operation of a small run fails in turn; after each fault the
// run must have reported it, cleaned up, closed every handle and kept what
// it had written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "conversion_run.h"
#include "fault_injecting_file_system.h"
#include "io_buffer_size.h"
#include "price_records.h"
#include "recording_host.h"
#include "temp_dir.h"

namespace kalvoran::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::vector<std::string> log;
  std::optional<std::string> thrown;
  std::map<std::string, std::string> targets;  // path -> content
  bool dropTargetEnabled = false;
  bool busyIndicatorVisible = true;
  int processCalls = 0;
};

class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(inputs_.Path() / "in");
    const std::string groups[] = {"07", "07", "12", "07", "12", "12"};
    std::string pd2012;
    for (int i = 0; i < 6; ++i) pd2012 += PriceRecord(PD_2012_WIDTH, i, groups[i]) + "\r\n";
    std::string pd2009;
    for (int i = 0; i < 4; ++i) pd2009 += PriceRecord(PD_2009_WIDTH, i, i < 2 ? "01" : "02") + "\n";
    files_ = {Input("A.DAT", pd2012), Input("SHORT.DAT", "too short\r\n"), Input("B.DAT", pd2009)};
  }

  std::string Input(const std::string& name, const std::string& bytes) {
    const fs::path path = inputs_.Path() / "in" / name;
    WriteFile(path, bytes);
    return path.string();
  }

  Outcome Run(FaultInjectingFileSystem& fileSystem, bool split) {
    for (const auto& entry : fs::directory_iterator(targets_.Path())) fs::remove(entry);
    RecordingHost host;
    host.checked[SettingEntry::mi_HWG_Trennen] = split;
    host.zielVerzeichnis = targets_.Path().string() + "/";
    Outcome outcome;
    try {
      DropTarget1DragDrop(host, files_, fileSystem);
    } catch (const std::exception& failure) {
      outcome.thrown = failure.what();
    }
    outcome.log = host.log;
    outcome.dropTargetEnabled = host.dropTargetEnabled;
    outcome.busyIndicatorVisible = host.busyIndicatorVisible;
    outcome.processCalls = host.processCalls;
    for (const auto& entry : fs::directory_iterator(targets_.Path())) {
      outcome.targets[entry.path().string()] = ReadFile(entry.path());
    }
    return outcome;
  }

  TempDir inputs_;
  TempDir targets_;
  std::vector<std::string> files_;
};

bool IsPrefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Lines counted per target path in "%d Zeilen in Datei %s geschrieben.".
std::map<std::string, long> CountedLines(const std::vector<std::string>& log) {
  static const std::regex countLine("(\\d+) Zeilen in Datei (.*) geschrieben\\.");
  std::map<std::string, long> counted;
  std::smatch match;
  for (const std::string& line : log) {
    if (std::regex_match(line, match, countLine)) counted[match[2]] += std::stol(match[1]);
  }
  return counted;
}

long LineEnds(const std::string& content) {
  long count = 0;
  for (std::size_t at = content.find("\r\n"); at != std::string::npos;
       at = content.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}

// Messages are processed once before the first file, after every data line
// handed to a target file and after the records of every finished file.
long DataLinesHandedOver(const Outcome& outcome) {
  const long finishedFiles =
      std::count_if(outcome.log.begin(), outcome.log.end(),
                    [](const std::string& line) { return line.ends_with("\" konvertiert."); });
  return outcome.processCalls - 1 - finishedFiles;
}

long DataLinesStored(const Outcome& outcome) {
  long lines = 0;
  for (const auto& [path, content] : outcome.targets) lines += LineEnds(content) - 1;
  return lines;
}

// How the run must end when the first harmful fault hit this operation.
void ExpectReported(const Outcome& outcome, const Outcome& reference,
                    const FaultInjectingFileSystem::Fault& fault) {
  const std::vector<std::string>& log = outcome.log;
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(std::find(log.begin(), log.end(), "Job done!"), log.end());

  const bool inRecordLoop = !outcome.thrown.has_value();
  if (!inRecordLoop) {
    // Outside the record loop the failure leaves the drop handler for the
    // default report; the log stops at the file being treated.
    EXPECT_TRUE(IsPrefix(log, reference.log));
    EXPECT_NE(log.back().find("\" wird bearbeitet"), std::string::npos) << log.back();
    if (fault.operation == FileOperation::Read) {
      EXPECT_EQ(*outcome.thrown, "Stream-Lesefehler");
    } else {
      EXPECT_TRUE(fault.operation == FileOperation::OpenForReading ||
                  fault.operation == FileOperation::Size);
      EXPECT_NE(outcome.thrown->find(" kann nicht ge\u00f6ffnet werden. "), std::string::npos)
          << *outcome.thrown;
    }
    return;
  }
  EXPECT_TRUE(IsPrefix({log.begin(), log.end() - 1}, reference.log));
  const std::map<FileOperation, std::string> problem{
      {FileOperation::Read, "Wir haben ein Problem: Stream-Lesefehler!"},
      {FileOperation::Write, "Wir haben ein Problem: Stream-Schreibfehler!"},
      {FileOperation::Close, "Wir haben ein Problem: Stream-Schreibfehler!"},
  };
  if (fault.operation == FileOperation::OpenForWriting ||
      fault.operation == FileOperation::Identify) {
    EXPECT_TRUE(log.back().starts_with("Wir haben ein Problem: Datei \"") &&
                log.back().ends_with("\" kann nicht erstellt werden. " +
                                     std::string(std::strerror(EIO)) + "!"))
        << log.back();
  } else {
    ASSERT_TRUE(problem.contains(fault.operation)) << static_cast<int>(fault.operation);
    EXPECT_EQ(log.back(), problem.at(fault.operation));
  }
}

// In split mode the count line at a change of group reports the lines
// handed to a group file that stays open. A write or close of a target file
// that fails later, or a system that fails for good, can keep them from the
// disk; the run reports that failure. Otherwise they are stored.
bool CountedLinesAreStored(bool split, bool persistent,
                           const std::optional<FaultInjectingFileSystem::Fault>& fault) {
  if (!split || !fault) return true;
  if (persistent) return false;
  return !(fault->onTargetFile &&
           (fault->operation == FileOperation::Write || fault->operation == FileOperation::Close));
}

// What reached a target file stays: every file is the start of its
// fault-free content and, when countsStored, holds at least the lines the
// log counted for it.
void ExpectNothingLost(const Outcome& outcome, const Outcome& reference, bool countsStored = true) {
  const std::map<std::string, long> counted = CountedLines(outcome.log);
  for (const auto& [path, content] : outcome.targets) {
    ASSERT_TRUE(reference.targets.contains(path)) << path;
    EXPECT_TRUE(reference.targets.at(path).starts_with(content)) << path;
    if (countsStored && counted.contains(path)) {
      EXPECT_GE(LineEnds(content), 1 + counted.at(path)) << path;
    }
  }
  for (const auto& [path, lines] : counted) EXPECT_TRUE(outcome.targets.contains(path)) << path;
}

TEST_F(FaultInjectionTest, EveryFailingCallIsReportedAndLosesNothing) {
  long runs = 0;
  long faultsInjected = 0;
  std::map<FileOperation, long> harmfulByOperation;
  for (const bool split : {false, true}) {
    FaultInjectingFileSystem clean(0, false);
    const Outcome reference = Run(clean, split);
    ASSERT_FALSE(reference.thrown);
    ASSERT_EQ(reference.log.back(), "Job done!");
    ASSERT_EQ(clean.OpenHandles(), 0u);

    for (const bool persistent : {false, true}) {
      for (std::int64_t failAt = 1; failAt <= clean.Calls(); ++failAt) {
        SCOPED_TRACE(::testing::Message()
                     << "split " << split << ", persistent " << persistent << ", call " << failAt);
        FaultInjectingFileSystem fileSystem(failAt, persistent);
        const Outcome outcome = Run(fileSystem, split);
        ++runs;
        faultsInjected += static_cast<long>(fileSystem.Faults().size());

        EXPECT_EQ(fileSystem.OpenHandles(), 0u);
        EXPECT_TRUE(fileSystem.Misuses().empty()) << fileSystem.Misuses().front();
        EXPECT_TRUE(outcome.dropTargetEnabled);
        EXPECT_FALSE(outcome.busyIndicatorVisible);
        const auto fault = fileSystem.ReportedFault(outcome.thrown, outcome.log);
        ExpectNothingLost(outcome, reference, CountedLinesAreStored(split, persistent, fault));

        if (!fault) {
          EXPECT_EQ(outcome.log, reference.log);
          EXPECT_EQ(outcome.targets, reference.targets);
          EXPECT_FALSE(outcome.thrown);
          continue;
        }
        ++harmfulByOperation[fault->operation];
        ExpectReported(outcome, reference, *fault);
        // A failing input must not cost lines already handed to a target.
        if (fault->operation == FileOperation::Read && !persistent && !outcome.thrown) {
          EXPECT_EQ(DataLinesStored(outcome), DataLinesHandedOver(outcome));
        }
      }
    }
  }
  // The loop must have reached every kind of call that can fail.
  for (const FileOperation operation :
       {FileOperation::OpenForReading, FileOperation::OpenForWriting, FileOperation::Size,
        FileOperation::Read, FileOperation::Write, FileOperation::Close, FileOperation::Identify}) {
    EXPECT_GT(harmfulByOperation[operation], 0) << static_cast<int>(operation);
  }
  RecordProperty("runs", static_cast<int>(runs));
  RecordProperty("faults_injected", static_cast<int>(faultsInjected));
  std::printf("fault injection: %ld runs, %ld faults injected\n", runs, faultsInjected);
}

// The run's I/O buffers are its only large allocations; each one fails in
// turn, as it may when memory runs short.
TEST_F(FaultInjectionTest, AnIoBufferThatCannotBeAllocatedLeaksNoHandle) {
  for (const bool split : {false, true}) {
    FaultInjectingFileSystem clean(0, false);
    ArmBufferAllocationFailure(IO_BUFFER_SIZE, 0);
    const Outcome reference = Run(clean, split);
    const int allocations = BufferAllocations();
    ASSERT_GT(allocations, 1);

    for (int failAt = 1; failAt <= allocations; ++failAt) {
      SCOPED_TRACE(::testing::Message() << "split " << split << ", allocation " << failAt);
      FaultInjectingFileSystem fileSystem(0, false);
      ArmBufferAllocationFailure(IO_BUFFER_SIZE, failAt);
      const Outcome outcome = Run(fileSystem, split);
      DisarmBufferAllocationFailure();

      EXPECT_EQ(fileSystem.OpenHandles(), 0u);
      EXPECT_TRUE(outcome.dropTargetEnabled);
      EXPECT_FALSE(outcome.busyIndicatorVisible);
      ExpectNothingLost(outcome, reference);
      ASSERT_FALSE(outcome.log.empty());
      if (outcome.thrown) {
        EXPECT_TRUE(IsPrefix(outcome.log, reference.log));
        EXPECT_NE(outcome.log.back().find("\" wird bearbeitet"), std::string::npos);
      } else {
        EXPECT_EQ(outcome.log.back(),
                  "Wir haben ein Problem: Nicht genügend Arbeitsspeicher, um den Vorgang "
                  "abzuschließen!");
      }
    }
  }
}

}  // namespace
}  // namespace kalvoran::testing
