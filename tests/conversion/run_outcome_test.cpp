/*
 * Drops lists of paths on a run through RunOn and checks the RunOutcome it returns: how the run
 * ended, one result with a record count for each path it reached, and the failure if there was
 * one. Problems with a path's content or kind leave the run going, while a file that cannot be
 * opened or created ends it, so later paths get no result. The tests set up host_ and its format
 * before the run and read its log afterwards.
 */
#include "run_outcome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "run_fixture.h"

namespace kalvoran {
namespace {

using testing::PriceFile;
using testing::PriceRecord;

class RunOutcomeOfADrop : public testing::RunFixture {};

// Every path that lets the run go on, dropped together: each gets its own
// result, and the run finishes.
TEST_F(RunOutcomeOfADrop, EveryPathGetsWhatBecameOfIt) {
  const std::string r0 = PriceRecord(166, 0);
  const std::string r1 = PriceRecord(166, 1);
  const std::string r2 = PriceRecord(166, 2);
  // Must exist before the drop: a missing path would end the run as a failure instead of counting
  // as a folder.
  std::filesystem::create_directory(Path("ORDNER"));
  struct Case {
    const char* name;
    std::string path;
    PathResult expected;
  };
  // Counts cover only records before the fault. In G.DAT the second record ends with LF alone, so
  // 1 counts; in H.DAT two whole records precede the stray "A", so 2 count.
  const std::vector<Case> cases{
      {"clean", AddFile("A.DAT", PriceFile(295, 3, CRLF)), {PathOutcome::ConvertedWhole, 3}},
      {"last record without line end",
       AddFile("B.DAT", r0 + "\r\n" + r1 + "\r\n" + r2),
       {PathOutcome::ConvertedWhole, 3}},
      {"end-of-file mark after the last line",
       AddFile("C.DAT", r0 + "\r\n" + r1 + "\r\n\x1A"),
       {PathOutcome::ConvertedWhole, 2}},
      {"empty file", AddFile("D.DAT", ""), {PathOutcome::NotPriceFile}},
      {"too short", AddFile("E.DAT", r0.substr(0, 100)), {PathOutcome::NotPriceFile}},
      {"no line end where a layout has one",
       AddFile("F.DAT", std::string(400, 'x')),
       {PathOutcome::NoValidFormat}},
      {"folder", Path("ORDNER"), {PathOutcome::Folder}},
      {"empty name", "", {PathOutcome::EmptyName}},
      {"shifted record",
       AddFile("G.DAT", r0 + "\r\n" + r1 + "\n" + r2 + "\r\n"),
       {PathOutcome::StoppedAtShiftedRecord, 1}},
      {"tail", AddFile("H.DAT", r0 + "\r\n" + r1 + "\r\nA"), {PathOutcome::TailReported, 2}},
#ifndef _WIN32
      {"device", "/dev/null", {PathOutcome::NotRegularFile}},
#endif
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(c.path);

  const RunOutcome outcome = RunOn(host_, paths);

  EXPECT_EQ(outcome.end, RunEnd::Finished);
  EXPECT_EQ(host_.log.back(), "Job done!");
  // Stops the test on a mismatch, since the loop indexes both lists by the same position.
  ASSERT_EQ(outcome.paths.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(outcome.paths[i].outcome, cases[i].expected.outcome);
    EXPECT_EQ(outcome.paths[i].records, cases[i].expected.records);
  }
}

TEST_F(RunOutcomeOfADrop, SplitCountsTheRecordsOfEveryGroup) {
  host_.format.SplittHWG = true;
  const std::string input =
      AddFile("A.DAT", PriceFile(295, 2, CRLF, "01") + PriceFile(295, 3, CRLF, "02"));

  // One input gives one result even when split into two group files: 2 + 3 = 5 records.
  EXPECT_EQ(RunOn(host_, std::vector<std::string>{input}),
            (RunOutcome{RunEnd::Finished, {{PathOutcome::ConvertedWhole, 5}}}));
}

TEST_F(RunOutcomeOfADrop, FailureInTheRecordsEndsTheRun) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 2, CRLF));
  host_.zielVerzeichnis = Path("gibt-es-nicht");

  const RunOutcome outcome = RunOn(host_, std::vector<std::string>{input, input});
  EXPECT_EQ(outcome.end, RunEnd::Failed);
  // The input was dropped twice, but the run ended at the first, so there is one entry.
  EXPECT_EQ(outcome.paths, (std::vector<PathResult>{{PathOutcome::Failed, 0}}));
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->cause, FailureCause::Missing);
  EXPECT_EQ(outcome.failure->role, FileRole::Target);
  EXPECT_EQ(outcome.failure->file, Completed(Path("gibt-es-nicht")) + "A.DAT.csv");
  EXPECT_EQ(host_.log.back(), "Datei \"" + input + "\" wird nicht bearbeitet.");
}

TEST_F(RunOutcomeOfADrop, InputThatCannotBeOpenedEndsTheRunAsAFailure) {
  const std::string done = AddFile("A.DAT", PriceFile(295, 2, CRLF));
  const std::string missing = Path("FEHLT.DAT");

  const RunOutcome outcome = RunOn(host_, std::vector<std::string>{done, missing, done});
  EXPECT_EQ(outcome.end, RunEnd::Failed);
  // The file converted before the failure keeps its result; the third path gets none.
  EXPECT_EQ(outcome.paths, (std::vector<PathResult>{{PathOutcome::ConvertedWhole, 2},
                                                    {PathOutcome::NotOpened, 0}}));
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->cause, FailureCause::Missing);
  EXPECT_EQ(outcome.failure->file, missing);
  // rfind with position 0 tests only the start of the line, leaving the system's reason open.
  EXPECT_EQ(
      outcome.failure->line.rfind("Wir haben ein Problem: Datei " + missing + " kann nicht", 0),
      0u);
  EXPECT_EQ(host_.progress, nullptr);
}

TEST_F(RunOutcomeOfADrop, WithoutLineEndNothingStarts) {
  host_.format.sOutZeilenEnde = {};
  // A.DAT is never created; the empty list shows that the run did not get as far as trying it.
  EXPECT_EQ(RunOn(host_, std::vector<std::string>{Path("A.DAT")}),
            (RunOutcome{RunEnd::NotStarted, {}}));
}

}  // namespace
}  // namespace kalvoran
