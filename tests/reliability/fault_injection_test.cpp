// Every file operation of a small run fails in turn, over targets that hold
// an older content; after each fault the run must have reported it, cleaned
// up and closed every handle, and every target name must hold either its
// old content or the whole new one, with no staged file left behind.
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
#include "workbook_reader.h"

namespace kalvoran::testing {
namespace {

namespace fs = std::filesystem;

// A workbook by its parts, without the one that holds the time it was made.
std::string Comparable(std::string content) {
  if (!content.starts_with("PK")) return content;
  std::string parts;
  const ZipParts workbook(std::move(content));
  for (const std::string& name : workbook.Names()) {
    if (name != "docProps/core.xml") parts += name + "\n" + workbook.Part(name) + "\n";
  }
  return parts;
}

struct Outcome {
  std::vector<std::string> log;
  std::optional<std::string> problem;          // the line of the failure that ended the run
  std::map<std::string, std::string> targets;  // path -> content
  bool progressLetGo = false;
  int ticks = 0;
};

class FaultInjectionTest : public ::testing::Test {
 protected:
  // Builds three inputs that take the run through different paths. In A.DAT group 07 returns after
  // the first 12, so a split run has to come back to a group it has left. B.DAT has two records
  // each of 01 and 02 and ends its lines with a bare line feed. The nine-character SHORT.DAT
  // stands between them, so the run has to get past it to reach B.DAT.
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

  // oldTargets: what the target folder holds before the run.
  Outcome Run(FaultInjectingFileSystem& fileSystem, bool split,
              const std::map<std::string, std::string>& oldTargets = {}, bool workbooks = false) {
    for (const auto& entry : fs::directory_iterator(targets_.Path())) fs::remove(entry);
    for (const auto& [path, content] : oldTargets) WriteFile(path, content);
    RecordingHost host;
    host.format.SplittHWG = split;
    host.SetSuffix(workbooks ? ".xlsx" : ".csv");
    host.zielVerzeichnis = targets_.Path().string() + "/";
    Outcome outcome;
    RunOn(host, files_, fileSystem);
    outcome.log = host.log;
    EXPECT_TRUE(TakeProblem(outcome.log, files_, outcome.problem)) << host.log.back();
    outcome.progressLetGo = host.watchStarts == 1 && host.progress == nullptr;
    outcome.ticks = host.ticks;
    for (const auto& entry : fs::directory_iterator(targets_.Path())) {
      outcome.targets[entry.path().string()] = Comparable(ReadFile(entry.path()));
    }
    return outcome;
  }

  TempDir inputs_;
  TempDir targets_;
  std::vector<std::string> files_;
};

bool IsPrefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  // The size test comes first because std::equal would otherwise read past the end of a shorter
  // whole.
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

std::map<std::string, std::string> OldVersionsOf(
    const std::map<std::string, std::string>& targets) {
  std::map<std::string, std::string> old;
  // One older file for each name the run will write. ExpectWholeOrOld relies on both maps having
  // the same keys.
  for (const auto& [path, content] : targets) old[path] = "an older list\r\n";
  return old;
}

// The targets of an input are those named after it.
bool IsTargetOf(const std::string& path, const std::string& input) {
  // Compares bare file names. This works because no input name here begins with another one:
  // A.DAT, SHORT.DAT and B.DAT.
  return fs::path(path).filename().string().starts_with(fs::path(input).filename().string());
}

// How the run must end when the first harmful fault hit this operation.
void ExpectReported(const Outcome& outcome, const Outcome& reference,
                    const FaultInjectingFileSystem::Fault& fault) {
  const std::vector<std::string>& log = outcome.log;
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(std::find(log.begin(), log.end(), "Job done!"), log.end());

  ASSERT_TRUE(outcome.problem);
  const std::string& problem = *outcome.problem;
  EXPECT_TRUE(IsPrefix({log.begin(), log.end() - 1}, reference.log));
  switch (fault.operation) {
    case FileOperation::OpenForReading:
    case FileOperation::Stamp:
      // Before the records: the line follows the one of the file being treated.
      EXPECT_NE(log[log.size() - 2].find("\" wird bearbeitet"), std::string::npos);
      EXPECT_NE(problem.find(" kann nicht ge\u00f6ffnet werden. "), std::string::npos) << problem;
      break;
    case FileOperation::Read:
      EXPECT_TRUE(problem.starts_with("Wir haben ein Problem: Stream-Lesefehler: Datei \""))
          << problem;
      break;
    case FileOperation::Write:
      EXPECT_TRUE(problem.starts_with("Wir haben ein Problem: Stream-Schreibfehler: Datei \""))
          << problem;
      break;
    case FileOperation::CreateStaged:
    case FileOperation::Park:
    case FileOperation::ReopenStaged:
    case FileOperation::PutInPlace:
    case FileOperation::Identify:
    case FileOperation::SyncData:
      EXPECT_TRUE(problem.starts_with("Wir haben ein Problem: Datei \"") &&
                  problem.find("\" kann nicht erstellt werden. " + std::string(std::strerror(EIO)) +
                               ". Datei \"") != std::string::npos)
          << problem;
      break;
    default:
      ADD_FAILURE() << "operation " << static_cast<int>(fault.operation) << " cannot fail so";
  }
}

// Every name holds its old content or the whole new one, and nothing else is
// in the folder. An input that the log calls converted has all its targets
// new; one whose conversion failed has none, unless the placing itself
// failed, after some of its group files were in place.
void ExpectWholeOrOld(const Outcome& outcome, const Outcome& reference,
                      const std::map<std::string, std::string>& old,
                      const std::vector<std::string>& inputs, bool placingFailed = false) {
  for (const auto& [path, content] : outcome.targets) {
    // An ASSERT in a helper leaves only the helper, but that is enough to keep the at() calls
    // below from throwing on an unknown name.
    ASSERT_TRUE(reference.targets.contains(path)) << path << " is left over";
    EXPECT_TRUE(content == reference.targets.at(path) || content == old.at(path)) << path;
  }
  // Since each name found is known to the reference, an equal count means that none is missing
  // either.
  EXPECT_EQ(outcome.targets.size(), old.size());
  for (const std::string& input : inputs) {
    // An input is converted, failed (begun but not finished) or not reached. For one not reached
    // only the weaker check above applies, old or new content.
    const bool converted = std::find(outcome.log.begin(), outcome.log.end(),
                                     "Datei \"" + input + "\" konvertiert.") != outcome.log.end();
    const bool failed =
        !converted && std::find(outcome.log.begin(), outcome.log.end(),
                                "Datei \"" + input + "\" wird bearbeitet") != outcome.log.end();
    for (const auto& [path, content] : outcome.targets) {
      if (!IsTargetOf(path, input)) continue;
      if (converted) {
        EXPECT_EQ(content, reference.targets.at(path)) << path;
      } else if (failed && !placingFailed) {
        // With two group files, a failure before placing must leave both old. Once placing itself
        // has failed, one may be new and the other old.
        EXPECT_EQ(content, old.at(path)) << path;
      }
    }
  }
}

TEST_F(FaultInjectionTest, EveryFailingCallIsReportedAndLosesNothing) {
  long runs = 0;
  long faultsInjected = 0;
  std::map<FileOperation, long> harmfulByOperation;
  struct Variant {
    bool split;
    bool hiddenNames;
    bool workbooks;
  };
  for (const auto& [split, hiddenNames, workbooks] : std::vector<Variant>{{false, false, false},
                                                                          {true, false, false},
                                                                          {false, true, false},
                                                                          {true, true, false},
                                                                          {false, false, true},
                                                                          {true, false, true}}) {
    FaultInjectingFileSystem fresh(0, false);
    fresh.hiddenNames = hiddenNames;
    const Outcome reference = Run(fresh, split, {}, workbooks);
    ASSERT_FALSE(reference.problem);
    ASSERT_EQ(reference.log.back(), "Job done!");
    ASSERT_EQ(fresh.OpenHandles(), 0u);
    const std::map<std::string, std::string> old = OldVersionsOf(reference.targets);
    FaultInjectingFileSystem clean(0, false);
    clean.hiddenNames = hiddenNames;
    ASSERT_EQ(Run(clean, split, old, workbooks).targets, reference.targets);

    for (const bool persistent : {false, true}) {
      for (std::int64_t failAt = 1; failAt <= clean.Calls(); ++failAt) {
        SCOPED_TRACE(::testing::Message()
                     << "split " << split << ", hidden names " << hiddenNames << ", workbooks "
                     << workbooks << ", persistent " << persistent << ", call " << failAt);
        FaultInjectingFileSystem fileSystem(failAt, persistent);
        fileSystem.hiddenNames = hiddenNames;
        const Outcome outcome = Run(fileSystem, split, old, workbooks);
        ++runs;
        faultsInjected += static_cast<long>(fileSystem.Faults().size());

        EXPECT_EQ(fileSystem.OpenHandles(), 0u);
        EXPECT_TRUE(fileSystem.Misuses().empty()) << fileSystem.Misuses().front();
        EXPECT_TRUE(outcome.progressLetGo);
        const auto fault = fileSystem.ReportedFault(outcome.problem);
        ExpectWholeOrOld(outcome, reference, old, files_,
                         fault && fault->operation == FileOperation::PutInPlace);

        if (!fault) {
          EXPECT_EQ(outcome.log, reference.log);
          EXPECT_EQ(outcome.targets, reference.targets);
          EXPECT_FALSE(outcome.problem);
          continue;
        }
        ++harmfulByOperation[fault->operation];
        ExpectReported(outcome, reference, *fault);
      }
    }
  }
  // The loop must have reached every kind of call that can fail.
  for (const FileOperation operation :
       {FileOperation::OpenForReading, FileOperation::Stamp, FileOperation::Read,
        FileOperation::Write, FileOperation::CreateStaged, FileOperation::PutInPlace}) {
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
      const Outcome outcome = Run(fileSystem, split, OldVersionsOf(reference.targets));
      DisarmBufferAllocationFailure();

      EXPECT_EQ(fileSystem.OpenHandles(), 0u);
      EXPECT_TRUE(outcome.progressLetGo);
      ExpectWholeOrOld(outcome, reference, OldVersionsOf(reference.targets), files_);
      ASSERT_FALSE(outcome.log.empty());
      ASSERT_TRUE(outcome.problem);
      EXPECT_TRUE(outcome.problem->starts_with(
          "Wir haben ein Problem: Nicht genügend Arbeitsspeicher, um den Vorgang abzuschließen"))
          << *outcome.problem;
    }
  }
}

}  // namespace
}  // namespace kalvoran::testing
