/*
 * Makes runs fail through held files, a missing folder, a lack of memory and a full disk, then
 * checks the log and what is left on disk. An input that cannot be opened leaves Drop as an
 * exception, while failures at the target or among the records are logged as "Wir haben ein
 * Problem: ..." and the call returns normally. Both ways must leave the host ready for another
 * drop, which ExpectRunEndedWithoutJobDone checks. Old targets get known content beforehand, so a
 * replaced or emptied one shows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "conversion_error.h"
#include "file_holder.h"
#include "filling_file_system.h"
#include "run_fixture.h"
#include "system_text.h"

namespace kalvoran {
namespace {

using testing::PriceFile;
using testing::ReadFile;

class RunFailure : public testing::RunFixture {
 protected:
  // Reads the last log line, so call it only after a drop that has logged something.
  void ExpectRunEndedWithoutJobDone() {
    EXPECT_NE(host_.log.back(), "Job done!");
    EXPECT_TRUE(host_.dropTargetEnabled);
    EXPECT_FALSE(host_.busyIndicatorVisible);
  }
};

TEST_F(RunFailure, InputThatCannotBeOpenedLeavesTheRun) {
  const std::string done = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  const std::string held = AddFile("B.DAT", PriceFile(295, 1, CRLF));
  const std::string missing = Path("FEHLT.DAT");
  const std::string after = AddFile("C.DAT", PriceFile(295, 1, CRLF));
  const testing::FileHolder holder(held);
  ASSERT_TRUE(holder.Held());

  // The file "done" is converted again in each round; only the failing path and the wording of its
  // reason differ.
  for (const auto& [failing, reason] :
       {std::pair{held, testing::HeldFileText()}, {missing, testing::MissingFileText()}}) {
    // Index 4 below counts from the start of one drop, so the lines of the round before must go.
    host_.log.clear();
    try {
      Drop({done, failing, after});
      // Reached only if Drop does not throw. ADD_FAILURE records that without leaving the test, so
      // the log checks below still run.
      ADD_FAILURE() << "no failure for " << failing;
    } catch (const ConversionError& failure) {
      EXPECT_EQ(failure.what(), "Datei " + failing + " kann nicht ge\u00f6ffnet werden. " + reason);
    }
    EXPECT_EQ(host_.log.back(), "Datei \"" + failing + "\" wird bearbeitet");
    // A converted file takes five log lines, 0 to 4, so this is the closing line of the first one.
    EXPECT_EQ(host_.log[4], "Datei \"" + done + "\" konvertiert.");
    ExpectRunEndedWithoutJobDone();
  }
  EXPECT_FALSE(std::filesystem::exists(after + ".csv"));
}

TEST_F(RunFailure, TargetFileHeldByAnotherProgramIsLeftUntouched) {
  const std::string done = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  const std::string input = AddFile("B.DAT", PriceFile(295, 2, CRLF));
  testing::WriteFile(input + ".csv", "kept by another program");
  {
    const testing::FileHolder holder(input + ".csv");
    ASSERT_TRUE(holder.Held());
    Drop({done, input});
  }  // Windows lets nobody read the file while it is held

  EXPECT_EQ(host_.log[4], "Datei \"" + done + "\" konvertiert.");
  EXPECT_EQ(host_.log.back(), "Wir haben ein Problem: Datei \"" + input +
                                  ".csv\" kann nicht erstellt werden. " + testing::HeldFileText() +
                                  "!");
  EXPECT_EQ(ReadFile(input + ".csv"), "kept by another program");
  ExpectRunEndedWithoutJobDone();
}

// Another program opens the old target while its replacement is written:
// the run reports it when the new file would take its place, and the old
// file stays as it is.
TEST_F(RunFailure, TargetTakenByAnotherProgramDuringTheRunKeepsItsContent) {
  const std::string input = AddFile("B.DAT", PriceFile(295, 3, CRLF));
  testing::WriteFile(input + ".csv", "last week's list");
  // An optional lets the callback take the file in mid-run and lets the test release it before
  // reading the content.
  std::optional<testing::FileHolder> holder;
  host_.onProcessMessages = [&](testing::RecordingHost& host) {
    // Call 1 comes before the first file and call 2 after the first of the three records, so the
    // conversion is under way by then.
    if (host.processCalls == 2) holder.emplace(input + ".csv");
  };

  Drop({input});

  // Proves that the callback ran and the hold worked; otherwise the checks below would say nothing
  // about a taken target.
  ASSERT_TRUE(holder && holder->Held());
  holder.reset();
  EXPECT_EQ(host_.log.back(), "Wir haben ein Problem: Datei \"" + input +
                                  ".csv\" kann nicht erstellt werden. " + testing::HeldFileText() +
                                  "!");
  EXPECT_EQ(ReadFile(input + ".csv"), "last week's list");
  ExpectRunEndedWithoutJobDone();
  // A staged file left behind by the failed run would show up as a name with a leading dot.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

// Memory runs out in the middle of the records: told in German, never as a
// type name.
TEST_F(RunFailure, OutOfMemoryIsToldInGerman) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 5, CRLF));
  int calls = 0;
  host_.onProcessMessages = [&calls](testing::RecordingHost&) {
    // Call 1 precedes the file and the next ones follow its records, so the exception rises after
    // the second of five.
    if (++calls == 3) throw std::bad_alloc();
  };

  Drop({input});

  EXPECT_EQ(host_.log.back(),
            "Wir haben ein Problem: Nicht gen\u00fcgend Arbeitsspeicher, um den Vorgang "
            "abzuschlie\u00dfen!");
  ExpectRunEndedWithoutJobDone();
}

TEST_F(RunFailure, MissingTargetDirectoryEndsTheRunWithTheSystemsReason) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  host_.zielVerzeichnis = Path("gibt-es-nicht");

  Drop({input});

  // Only the start and the end of the line are fixed, as the reason between them is the system's
  // own wording.
  const std::string expectedStart = "Wir haben ein Problem: Datei \"" +
                                    Completed(Path("gibt-es-nicht")) +
                                    "A.DAT.csv\" kann nicht erstellt werden. ";
  EXPECT_TRUE(host_.log.back().starts_with(expectedStart)) << host_.log.back();
  // The 1 stands for the closing "!", so a longer line must contain some reason.
  EXPECT_GT(host_.log.back().size(), expectedStart.size() + 1);
  EXPECT_TRUE(host_.log.back().ends_with("!"));
  ExpectRunEndedWithoutJobDone();
}

TEST_F(RunFailure, FullDiskIsAProblemAndTheOldTargetStays) {
  // A small file fails when its lines are flushed at the end, a large one
  // while its records are still being converted.
  for (const int records : {3, 5000}) {
    host_.log.clear();
    const std::string input = AddFile("A.DAT", PriceFile(295, records, CRLF));
    testing::WriteFile(input + ".csv", "last week's list\r\n");
    // Made anew for each size, so that the second round does not start with what the first one
    // used up.
    testing::FillingFileSystem fileSystem(1000);

    DropTarget1DragDrop(host_, std::vector<std::string>{input}, fileSystem);

    EXPECT_EQ(host_.log.back(), "Wir haben ein Problem: Stream-Schreibfehler!") << records;
    EXPECT_EQ(ReadFile(input + ".csv"), "last week's list\r\n");
    ExpectRunEndedWithoutJobDone();
  }
}

}  // namespace
}  // namespace kalvoran
