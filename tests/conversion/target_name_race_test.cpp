// Another program keeps replacing a target name, by renaming over it, with a
// hard link to a file outside the folder, a symbolic link to it and a plain
// file, while the same input is converted again and again. Whichever name the
// run meets, the outside file is never emptied or written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "repeater.h"
#include "run_fixture.h"

namespace kalvoran {
namespace {

namespace fs = std::filesystem;
using testing::NativePath;

// Puts each kind of name in turn at the target name, atomically; a step the
// system refuses (a name we hold, links without the right) is skipped.
void SwapNames(const fs::path& target, const fs::path& outside) {
  const fs::path hardLink = fs::path(target).concat(".h");
  const fs::path symbolicLink = fs::path(target).concat(".s");
  const fs::path plain = fs::path(target).concat(".p");
  std::error_code ignored;
  fs::create_hard_link(outside, hardLink, ignored);
  fs::rename(hardLink, target, ignored);
  fs::create_symlink(outside, symbolicLink, ignored);
  fs::rename(symbolicLink, target, ignored);
  fs::create_hard_link(outside, hardLink, ignored);
  fs::rename(hardLink, target, ignored);
  testing::WriteFile(testing::Utf8Path(plain), "");
  fs::rename(plain, target, ignored);
}

// On Windows the swapping holds the file for moments without sharing.
std::string ReadWhenFree(const std::string& path) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::ifstream in(NativePath(path), std::ios::binary);
    if (in) return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return "(cannot be opened)";
}

struct Race {
  const char* what;
  bool split;
  std::vector<std::string> groups;  // of the records, in this order
  std::string racedName;            // appended to the input's path

  friend void PrintTo(const Race& race, std::ostream* out) { *out << race.what; }
};

class TargetNameRace : public testing::RunFixture, public ::testing::WithParamInterface<Race> {};

TEST_P(TargetNameRace, OutsideFileIsNeverWritten) {
  const Race& race = GetParam();
  const testing::TempDir elsewhere;
  const std::string outside = elsewhere / "precious.txt";
  testing::WriteFile(outside, "victim");
  std::vector<std::string> records;
  for (const std::string& group : race.groups) {
    records.push_back(testing::PriceRecord(295, static_cast<int>(records.size()), group));
  }
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CRLF));
  host_.format.SplittHWG = race.split;

  const testing::Repeater swapper([target = NativePath(input + race.racedName),
                                   from = NativePath(outside)] { SwapNames(target, from); });
  ASSERT_TRUE(swapper.Started());
  int runs = 0;
  int done = 0;
  // Two seconds, and on until both outcomes have happened, or the race was
  // not run; a slow system gets more time for that.
  const auto start = std::chrono::steady_clock::now();
  const auto raced = [&] { return done > 0 && done < runs; };
  while (std::chrono::steady_clock::now() < start + std::chrono::seconds(2) ||
         (!raced() && std::chrono::steady_clock::now() < start + std::chrono::seconds(30))) {
    host_.log.clear();
    Drop({input});
    ++runs;
    if (host_.log.back() == "Job done!") ++done;
    ASSERT_EQ(ReadWhenFree(outside), "victim") << "written through the name in run " << runs;
  }
  RecordProperty("runs", runs);
  EXPECT_GT(done, 0);
  EXPECT_LT(done, runs);
}

// Built with one group file open at a time: group 07 is created, closed for
// 12 and continued after it.
INSTANTIATE_TEST_SUITE_P(
    Runs, TargetNameRace,
    ::testing::Values(Race{"OneTargetFile", false, {"07", "07"}, ".csv"},
                      Race{"GroupFileCreated", true, {"07", "12"}, "_12.csv"},
                      Race{"GroupFileReopened", true, {"07", "12", "07"}, "_07.csv"}),
    [](const ::testing::TestParamInfo<Race>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kalvoran
