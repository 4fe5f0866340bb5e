// On a file system that takes "A.csv" and "a.csv" for one name (a USB stick
// with FAT or exFAT), two groups or two inputs never meet in one name
// unnoticed: they share one file, or the log says which result replaced
// which.
#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "case_folding_file_system.h"
#include "run_fixture.h"

namespace kalvoran {
namespace {

using testing::CaseFoldingFileSystem;
using testing::PriceRecord;
using testing::ReadFile;

class CaseFolding : public testing::RunFixture {
 protected:
  RunOutcome DropOn(const std::vector<std::string>& paths) {
    return RunOn(host_, paths, fileSystem_);
  }
  std::size_t FolderEntries(const std::string& folder) const {
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
      ++entries;
    }
    return entries;
  }

  CaseFoldingFileSystem fileSystem_;
};

// Group codes that differ in case only are one group file, which holds the
// lines of both in the order they came.
TEST_F(CaseFolding, GroupCodesOfOneNameShareOneFile) {
  host_.format.SplittHWG = true;
  const std::vector<std::string> records{PriceRecord(295, 0, "0A"), PriceRecord(295, 1, "0a"),
                                         PriceRecord(295, 2, "0B"), PriceRecord(295, 3, "0A")};
  const std::string input = AddFile("p.dat", testing::JoinRecords(records, CRLF));

  const RunOutcome outcome = DropOn({input});

  EXPECT_EQ(outcome.paths.at(0), (PathResult{PathOutcome::ConvertedWhole, 4}));
  EXPECT_EQ(ReadFile(input + "_0a.csv"),
            Target(PD_2012_HEADER, {records[0], records[1], records[3]}));
  EXPECT_EQ(ReadFile(input + "_0b.csv"), Target(PD_2012_HEADER, {records[2]}));
  EXPECT_EQ(FolderEntries(dir_.Path().string()), 3u);
  EXPECT_EQ(host_.log.back(), "Job done!");
}

// p.DAT and P.DAT from two folders have one target name there: the second
// result replaces the first, and the log says so, as for two inputs of one
// spelling.
TEST_F(CaseFolding, TwoInputsWhoseTargetsMeetAreTold) {
  std::filesystem::create_directories(Path("a"));
  std::filesystem::create_directories(Path("b"));
  std::filesystem::create_directories(Path("ziel"));
  AddFile("a/p.dat", testing::PriceFile(295, 1, CRLF));
  AddFile("b/p.dat", testing::PriceFile(295, 2, CRLF));
  const std::string first = Path("a/p.DAT");
  const std::string second = Path("b/P.DAT");
  host_.zielVerzeichnis = Path("ziel");

  const RunOutcome outcome = DropOn({first, second});

  EXPECT_EQ(outcome.paths.at(0).outcome, PathOutcome::ConvertedWhole);
  EXPECT_EQ(outcome.paths.at(1), (PathResult{PathOutcome::ReplacedEarlierTarget, 2}));
  const std::string target = Completed(Path("ziel")) + "P.DAT.csv";
  EXPECT_NE(
      std::find(host_.log.begin(), host_.log.end(),
                "Datei " + target + " enthielt das Ergebnis von Datei \"" + first +
                    "\" aus diesem Lauf; es wird durch das von Datei \"" + second + "\" ersetzt!"),
      host_.log.end());
  EXPECT_EQ(ReadFile(CaseFoldingFileSystem::Stored(target)),
            Target(PD_2012_HEADER, testing::PriceRecords(295, 2)));
}

// A later input named in other letters than the target is still kept.
TEST_F(CaseFolding, LaterInputSpelledOtherwiseIsNotReplaced) {
  const std::string later = AddFile("a.dat.csv", testing::PriceFile(166, 2, LF));
  AddFile("a.dat", testing::PriceFile(295, 1, CRLF));
  const std::string input = Path("A.DAT");

  const RunOutcome outcome = DropOn({input, Path("a.dat.CSV")});

  EXPECT_EQ(outcome.paths.at(0).outcome, PathOutcome::TargetIsLaterInput);
  EXPECT_EQ(outcome.paths.at(1).outcome, PathOutcome::ConvertedWhole);
  EXPECT_EQ(ReadFile(later), testing::PriceFile(166, 2, LF));
  EXPECT_EQ(host_.log.back(), "Job done!");
}

// The system's own answer where the tests run (ext4, tmpfs, NTFS).
TEST(FoldsCase, TheTestMachinesFileSystemAnswersAsItCompares) {
  const testing::TempDir dir;
  const std::string folder = dir.Path().string() + DirectorySeparator(NATIVE_PATH_STYLE);
  EXPECT_EQ(NativeFileSystem().FoldsCase(folder), NATIVE_PATH_STYLE == PathStyle::Windows);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

#ifdef __linux__
// A folder that holds a name with letters is asked by that name: no file of
// our own appears, so a run killed meanwhile can leave none behind. A name
// whose other spelling is there as well tells nothing and is passed over.
TEST(FoldsCase, AFolderWithNamesIsAskedWithoutAFileOfOurOwn) {
  const testing::TempDir dir;
  testing::WriteFile(dir / "Preise.csv", "");
  testing::WriteFile(dir / "pREISE.CSV", "");
  testing::WriteFile(dir / "123", "");
  testing::WriteFile(dir / "Alt.DAT", "");
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  ASSERT_GE(::inotify_add_watch(watcher, dir.Path().c_str(), IN_CREATE), 0);

  EXPECT_FALSE(NativeFileSystem().FoldsCase(dir.Path().string() + "/"));

  alignas(inotify_event) char events[4096];
  EXPECT_LT(::read(watcher, events, sizeof events), 0) << "a file was made to ask";
  ::close(watcher);
}
#endif

}  // namespace
}  // namespace kalvoran
