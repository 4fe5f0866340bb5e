// How a run ends when it is asked to stop, when an input changes under it,
// and when two inputs meet at one target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "run_fixture.h"

namespace kalvoran {
namespace {

using testing::PriceFile;
using testing::ReadFile;

class RunEnding : public testing::RunFixture {
 protected:
  RunOutcome DropForOutcome(const std::vector<std::string>& paths) { return RunOn(host_, paths); }
};

// Stopped in the middle of the second file: the first stays converted, the
// second's old target keeps last week's list, nothing staged is left, and
// a run after it works.
TEST_F(RunEnding, StopKeepsFinishedFilesAndTheOldTargetOfTheCurrentOne) {
  const std::string first = AddFile("A.DAT", PriceFile(295, 3, CRLF));
  const std::string second = AddFile("B.DAT", PriceFile(295, 5, CRLF));
  testing::WriteFile(second + ".csv", "last week's list\r\n");
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "one target file");
    host_.format.SplittHWG = split;
    host_.log.clear();
    host_.ticks = 0;
    host_.stopRequested = false;
    std::filesystem::remove(first + ".csv");
    // One tick before every path, one per record and one after every file.
    host_.onTick = [](testing::RecordingHost& host) {
      if (host.ticks == 1 + 3 + 1 + 1 + 2) host.stopRequested = true;
    };

    const RunOutcome outcome = DropForOutcome({first, second, Path("C.DAT")});

    EXPECT_EQ(outcome.end, RunEnd::Stopped);
    ASSERT_EQ(outcome.paths.size(), 2u);
    EXPECT_EQ(outcome.paths[0], (PathResult{PathOutcome::ConvertedWhole, 3}));
    EXPECT_EQ(outcome.paths[1], (PathResult{PathOutcome::Stopped, 0}));
    EXPECT_EQ(host_.log.back(),
              "Lauf abgebrochen: Datei \"" + second +
                  "\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts ge\u00e4ndert.");
    EXPECT_GT(host_.watchStarts, 0);
    EXPECT_EQ(host_.progress, nullptr);
    EXPECT_EQ(ReadFile(second + ".csv"), "last week's list\r\n");
    EXPECT_EQ(std::filesystem::exists(first + ".csv"), !split);
    EXPECT_EQ(std::filesystem::exists(first + "_07.csv"), split);
    EXPECT_FALSE(std::filesystem::exists(second + "_07.csv"));
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }

  host_.stopRequested = false;
  host_.onTick = nullptr;
  host_.format.SplittHWG = false;
  Drop({second});
  EXPECT_EQ(host_.log.back(), "Job done!");
  EXPECT_EQ(ReadFile(second + ".csv"), Target(PD_2012_HEADER, testing::PriceRecords(295, 5)));
}

TEST_F(RunEnding, StopBetweenTwoPathsEndsBeforeTheNext) {
  const std::string first = AddFile("A.DAT", "too short");
  host_.onTick = [](testing::RecordingHost& host) { host.stopRequested = true; };

  const RunOutcome outcome = DropForOutcome({first, AddFile("B.DAT", PriceFile(295, 1, CRLF))});

  EXPECT_EQ(outcome.end, RunEnd::Stopped);
  EXPECT_TRUE(outcome.paths.empty());
  EXPECT_EQ(host_.log, (std::vector<std::string>{"Lauf abgebrochen."}));
}

#ifndef _WIN32
// A file that another program appends to while it is converted: the target
// is put in place with the records it had, and the log says that it may not
// be the whole file. (On Windows the input is open without sharing, so no
// other program can write to it meanwhile.)
TEST_F(RunEnding, InputChangedDuringItsConversionIsConvertedInPart) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 3, CRLF));
  host_.onTick = [&](testing::RecordingHost& host) {
    if (host.ticks == 2) {
      std::ofstream(testing::NativePath(input), std::ios::app | std::ios::binary)
          << testing::PriceRecord(295, 3) << "\r\n";
    }
  };

  const RunOutcome outcome = DropForOutcome({input});

  EXPECT_EQ(outcome.paths.at(0), (PathResult{PathOutcome::InputChanged, 3}));
  EXPECT_EQ(host_.log.at(host_.log.size() - 3),
            "Datei \"" + input +
                "\" wurde w\u00e4hrend der Konvertierung ver\u00e4ndert; ihr Ziel gibt "
                "wom\u00f6glich nicht ihren ganzen Inhalt wieder!");
  EXPECT_EQ(host_.log.back(), "Job done!");
  EXPECT_EQ(ReadFile(input + ".csv"), Target(PD_2012_HEADER, testing::PriceRecords(295, 3)));
}
#endif

// Two price files of one name from two folders: the second's target replaces
// the first's, and the log says so. The same file dropped twice replaces
// only its own result.
TEST_F(RunEnding, TargetOfAnEarlierInputIsNotReplacedUnsaid) {
  std::filesystem::create_directory(Path("montag"));
  std::filesystem::create_directory(Path("dienstag"));
  const std::string monday = AddFile("montag/PREISE.DAT", PriceFile(295, 1, CRLF));
  const std::string tuesday = AddFile("dienstag/PREISE.DAT", PriceFile(295, 2, CRLF));
  host_.zielVerzeichnis = Path("ziel");
  std::filesystem::create_directory(Path("ziel"));
  const std::string target = Completed(Path("ziel")) + "PREISE.DAT.csv";

  const RunOutcome outcome = DropForOutcome({monday, monday, tuesday});

  EXPECT_EQ(outcome.paths.at(0).outcome, PathOutcome::ConvertedWhole);
  EXPECT_EQ(outcome.paths.at(1).outcome, PathOutcome::ConvertedWhole);
  EXPECT_EQ(outcome.paths.at(2), (PathResult{PathOutcome::ReplacedEarlierTarget, 2}));
  const std::string replaced = "Datei " + target + " enthielt das Ergebnis von Datei \"" + monday +
                               "\" aus diesem Lauf; es wird durch das von Datei \"" + tuesday +
                               "\" ersetzt!";
  EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), replaced), 1) << host_.log.back();
  EXPECT_EQ(ReadFile(target), Target(PD_2012_HEADER, testing::PriceRecords(295, 2)));
}

// A target whose name is a later input of the same drop would be read as
// that input: the later file is kept, the log says so and why, the input
// counts as converted in part, and the later one is then converted as it
// was. Without split and in split mode, by its own name and through a
// linked folder.
TEST_F(RunEnding, TargetNeverReplacesALaterInput) {
  struct Case {
    const char* what;
    bool split;
    bool throughLink;
  };
  for (const Case& row : {Case{"one target file", false, false}, Case{"a group file", true, false},
#ifndef _WIN32
                          Case{"through a linked folder", false, true}
#endif
       }) {
    SCOPED_TRACE(row.what);
    const testing::TempDir folder;
    host_.format.SplittHWG = row.split;
    host_.log.clear();
    host_.zielVerzeichnis.clear();
    const std::string input = folder / "A.DAT";
    testing::WriteFile(input, PriceFile(295, 2, CRLF));
    const std::string target = input + (row.split ? "_07.csv" : ".csv");
    const std::string laterBytes = PriceFile(166, 3, LF);
    testing::WriteFile(target, laterBytes);
    std::string later = target;
    if (row.throughLink) {
      std::filesystem::create_directory_symlink(folder.Path(), folder / "link");
      later = (folder / "link/") + std::filesystem::path(target).filename().string();
    }

    const RunOutcome outcome = DropForOutcome({input, later});

    ASSERT_EQ(outcome.paths.size(), 2u);
    EXPECT_EQ(outcome.paths[0], (PathResult{PathOutcome::TargetIsLaterInput, 0}));
    EXPECT_EQ(outcome.paths[1].outcome, PathOutcome::ConvertedWhole);
    EXPECT_NE(std::find(host_.log.begin(), host_.log.end(),
                        "Datei \"" + target + "\" wird in diesem Lauf noch als Eingabe \"" + later +
                            "\" gelesen; das Ergebnis von Datei \"" + input +
                            "\" ersetzt sie darum nicht, sie bleibt unver\u00e4ndert. W\u00e4hlen "
                            "Sie ein anderes Zielverzeichnis oder geben Sie \"" +
                            later + "\" vor \"" + input + "\" an!"),
              host_.log.end());
    EXPECT_EQ(ReadFile(target), laterBytes);
    EXPECT_EQ(ReadFile(target + (row.split ? "_07.csv" : ".csv")),
              Target(PD_2009_HEADER, testing::PriceRecords(166, 3)));
    EXPECT_EQ(host_.log.back(), "Job done!");
  }
}

// An earlier input is read already: its name may take a target, as any file.
TEST_F(RunEnding, TargetMayReplaceAnEarlierInput) {
  const std::string earlier = AddFile("A.DAT.csv", PriceFile(166, 1, LF));
  const std::string input = AddFile("A.DAT", PriceFile(295, 2, CRLF));

  const RunOutcome outcome = DropForOutcome({earlier, input});

  EXPECT_EQ(outcome.paths.at(1).outcome, PathOutcome::ConvertedWhole);
  EXPECT_EQ(ReadFile(earlier), Target(PD_2012_HEADER, testing::PriceRecords(295, 2)));
}

}  // namespace
}  // namespace kalvoran
