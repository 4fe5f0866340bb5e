#include "group_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion_error.h"
#include "line_ends.h"
#include "platform/system_error_text.h"
#include "temp_dir.h"

namespace kalvoran {
namespace {

using testing::ReadFile;

std::string Name(int file) {
  std::string name = "G";
  name += std::to_string(file);
  return name;
}

void PutAllInPlace(GroupFiles& files) {
  files.PutAllInPlace([](TargetFile& file) { file.PutInPlace(); });
}

std::vector<std::string> Entries(const testing::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Group files used in turns, more of them than may be open: each file holds
// its header and its lines in the order they came, however often it had to
// be parked and continued, and nothing of the staging is left.
TEST(GroupFiles, FilesBeyondTheOpenLimitAreContinuedInOrder) {
  for (const std::size_t maxOpen : {std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
    testing::TempDir dir;
    TargetBuffer buffer;
    constexpr int kFiles = 7;
    constexpr int kRounds = 5;
    std::vector<std::string> expected(kFiles, "H\r\n");
    {
      GroupFiles files(NativeFileSystem(), buffer, "H", CRLF, maxOpen);
      for (int round = 0; round < kRounds; ++round) {
        for (int f = 0; f < kFiles; ++f) {
          const std::string line = std::to_string(round * kFiles + f);
          files.Use(files.Find(dir / Name(f))).WriteLine(line, CRLF);
          expected[f] += line + "\r\n";
        }
      }
      PutAllInPlace(files);
    }
    EXPECT_EQ(Entries(dir).size(), static_cast<std::size_t>(kFiles));
    for (int f = 0; f < kFiles; ++f) {
      EXPECT_EQ(ReadFile(dir / Name(f)), expected[f])
          << "open at most " << maxOpen << ", file " << f;
    }
  }
}

// Group files that are not put in place, parked or open, leave no trace.
TEST(GroupFiles, FilesNotPutInPlaceLeaveNothing) {
  testing::TempDir dir;
  TargetBuffer buffer;
  {
    GroupFiles files(NativeFileSystem(), buffer, "H", CRLF, 1);
    for (int f = 0; f < 3; ++f) files.Use(files.Find(dir / Name(f))).WriteLine("x", CRLF);
  }
  EXPECT_TRUE(Entries(dir).empty());
}

// While a group file is parked, another program puts a file at its hidden
// name: the run stops rather than continue a file it did not write, that
// file stays as it is, and the target name never shows either.
TEST(GroupFiles, FileReplacedWhileParkedIsNotContinued) {
  testing::TempDir dir;
  TargetBuffer buffer;
  GroupFiles files(NativeFileSystem(), buffer, "H", CRLF, 1);
  files.Use(files.Find(dir / "G1")).WriteLine("1", CRLF);
  // Where the system has unnamed files, G1 gets its hidden name when it is
  // parked; elsewhere it has it from the start.
  const std::vector<std::string> before = Entries(dir);
  files.Use(files.Find(dir / "G2")).WriteLine("2", CRLF);
  const std::vector<std::string> after = Entries(dir);
  ASSERT_FALSE(after.empty());
  const std::vector<std::string> staged{before.empty() ? after[0] : before[0]};
  ASSERT_TRUE(staged[0].starts_with(".")) << "G1 parked under a hidden name";
  testing::WriteFile(dir / "other", "another program's");
  std::filesystem::rename(testing::NativePath(dir / "other"), testing::NativePath(dir / staged[0]));

  try {
    files.Use(files.Find(dir / "G1"));
    ADD_FAILURE() << "continued a file the run did not create";
  } catch (const ConversionError& failure) {
    EXPECT_EQ(failure.what(), "Datei \"" + (dir / "G1") + "\" kann nicht erstellt werden. " +
                                  std::string(NAME_REPLACED_TEXT));
  }
  EXPECT_EQ(ReadFile(dir / staged[0]), "another program's");
  EXPECT_FALSE(std::filesystem::exists(testing::NativePath(dir / "G1")));
}

// A group file that cannot be created leaves no entry behind: the files
// made before and after it are put in place, and only they.
TEST(GroupFiles, FileThatCannotBeCreatedLeavesNoEntry) {
  testing::TempDir dir;
  TargetBuffer buffer;
  GroupFiles files(NativeFileSystem(), buffer, "H", CRLF, 2);
  files.Use(files.Find(dir / "G1")).WriteLine("1", CRLF);
  EXPECT_THROW(files.Find(dir / "missing/G2"), ConversionError);
  files.Use(files.Find(dir / "G3")).WriteLine("3", CRLF);
  files.Use(files.Find(dir / "G4")).WriteLine("4", CRLF);
  std::vector<std::string> put;
  files.PutAllInPlace([&](TargetFile& file) {
    put.push_back(file.Path());
    file.PutInPlace();
  });
  EXPECT_EQ(put, (std::vector<std::string>{dir / "G1", dir / "G3", dir / "G4"}));
  EXPECT_EQ(ReadFile(dir / "G3"), "H\r\n3\r\n");
}

}  // namespace
}  // namespace kalvoran
