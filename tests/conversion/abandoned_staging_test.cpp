// Hidden staged files that a killed run left (where a file system has no
// unnamed files, or a group file was parked) go at the next run that writes
// into their folder; the log says so. Files of living processes, and names
// that are not ours, stay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace kalvoran {
namespace {

namespace fs = std::filesystem;

// A process number that no process has now: one that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class AbandonedStaging : public testing::RunFixture {
 protected:
  std::set<std::string> Entries(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(AbandonedStaging, FilesOfEndedRunsGoAtTheNextRunInTheirFolder) {
  const std::string ended = std::to_string(EndedProcess());
  const std::string own = std::to_string(::getpid());
  fs::create_directories(Path("ziel"));
  const std::string ziel = Completed(Path("ziel"));
  const std::vector<std::string> abandoned{".kalvoran-" + ended + "-0.tmp",
                                           ".kalvoran-" + ended + "-41.tmp"};
  const std::vector<std::string> kept{
      ".kalvoran-" + own + "-99999.tmp",    // this process's, as a run's own would be
      ".kalvoran-1-0.tmp",                  // a process that runs
      ".kalvoran-" + ended + "-0.tmp.bak",  // not our name
      ".kalvoran-" + ended + ".tmp",
      "kalvoran-" + ended + "-0.tmp",
      ".kalvoran-x-0.tmp",
  };
  for (const auto& name : abandoned) testing::WriteFile(ziel + name, "half a list");
  for (const auto& name : kept) testing::WriteFile(ziel + name, "someone's");
  fs::create_directory(ziel + ".kalvoran-" + ended + "-7.tmp");  // no regular file
  host_.zielVerzeichnis = ziel;
  host_.format.SplittHWG = true;

  Drop({AddFile("A.DAT", testing::PriceFile(295, 2, CRLF)),
        AddFile("B.DAT", testing::PriceFile(295, 1, CRLF))});

  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert({".kalvoran-" + ended + "-7.tmp", "A.DAT_07.csv", "B.DAT_07.csv"});
  EXPECT_EQ(Entries(ziel), expected);
  const std::string line = "Im Ordner \"" + ziel +
                           "\" wurden 2 Zwischendateien (.kalvoran-*.tmp) abgebrochener "
                           "L\u00e4ufe entfernt.";
  EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), line), 1);
  EXPECT_EQ(host_.log.back(), "Job done!");
}

// Only the folders the run writes into are tidied.
TEST_F(AbandonedStaging, OtherFoldersAreLeftAlone) {
  const std::string name = ".kalvoran-" + std::to_string(EndedProcess()) + "-0.tmp";
  fs::create_directories(Path("ziel"));
  testing::WriteFile(Path(name), "half a list");
  host_.zielVerzeichnis = Completed(Path("ziel"));

  Drop({AddFile("A.DAT", testing::PriceFile(295, 1, CRLF))});

  EXPECT_TRUE(fs::exists(Path(name)));
  EXPECT_EQ(host_.log.back(), "Job done!");
}

}  // namespace
}  // namespace kalvoran
