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

// Group files used in turns, more of them than may be open: each file holds
// its header and its lines in the order they came, however often it had to
// be closed and continued.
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
      files.CloseAll();
    }
    for (int f = 0; f < kFiles; ++f) {
      EXPECT_EQ(ReadFile(dir / Name(f)), expected[f])
          << "open at most " << maxOpen << ", file " << f;
    }
  }
}

// While a group file is closed, another file takes its name: the run stops
// rather than continue a file it did not create, and that file stays as it is.
TEST(GroupFiles, FileReplacedWhileClosedIsNotContinued) {
  testing::TempDir dir;
  TargetBuffer buffer;
  GroupFiles files(NativeFileSystem(), buffer, "H", CRLF, 1);
  files.Use(files.Find(dir / "G1")).WriteLine("1", CRLF);
  files.Use(files.Find(dir / "G2")).WriteLine("2", CRLF);
  testing::WriteFile(dir / "other", "another program's");
  std::filesystem::rename(testing::NativePath(dir / "other"), testing::NativePath(dir / "G1"));

  try {
    files.Use(files.Find(dir / "G1"));
    ADD_FAILURE() << "continued a file the run did not create";
  } catch (const ConversionError& failure) {
    EXPECT_EQ(failure.what(), "Datei \"" + (dir / "G1") + "\" kann nicht erstellt werden. " +
                                  std::string(NAME_REPLACED_TEXT));
  }
  EXPECT_EQ(ReadFile(dir / "G1"), "another program's");
  files.CloseAll();
  EXPECT_EQ(ReadFile(dir / "G2"), "H\r\n2\r\n");
}

}  // namespace
}  // namespace kalvoran
