// The run on a real Windows file system, with paths spelled the ways
// Windows and its file manager spell them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/absolute_path.h"
#include "run_fixture.h"

namespace kalvoran {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::Utf8Path;

// Takes the same UTF-8 string that is looked up in the log, so a target is read back under exactly
// the name the run reported.
std::string ReadUtf8Path(const std::string& path) {
  return ReadFile(Utf8Path(testing::NativePath(path)));
}

// "<dir>" stands for the test's folder as the system spells it (with
// backslashes), "<dir/>" for the same with slashes, "<drive>" for its drive
// without backslash.
struct WindowsPathCase {
  // Becomes the suffix of the generated test name, so it must be unique among the rows and hold
  // only letters and digits.
  const char* name;
  std::string dropped;
  // Left empty, the run is expected to take the folder of the dropped file, in the spelling of the
  // drop: "<dir>\in/PL2012.DAT" gives "<dir>\in/".
  std::string zielVerzeichnis;  // before the run
  std::string expectedZielVerzeichnis;
  std::string expectedTarget;

  // GoogleTest finds this by argument-dependent lookup and prints the row's name as the parameter.
  friend void PrintTo(const WindowsPathCase& row, std::ostream* out) { *out << row.name; }
};

class WindowsPaths : public testing::RunFixture {
 protected:
  WindowsPaths() {
    fs::create_directories(dir_.Path() / "in");
    fs::create_directories(dir_.Path() / "out");
    // An umlaut and a CR inside a field must reach the target as they are.
    for (int i = 0; i < 2; ++i) {
      // Three bytes replace three, at offsets 30 to 32, so the record keeps its width and its line
      // end stays in place.
      records_.push_back(testing::PriceRecord(PD_2012_WIDTH, i).replace(30, 3, "\xFC\xDF\r"));
    }
    testing::WriteFile(Spelled("<dir>\\in\\PL2012.DAT"), testing::JoinRecords(records_, CRLF));
  }
  // This body runs before the base class part is destroyed, so the process has left the test's
  // folder before dir_ goes. Windows does not delete a folder that is a process's current one.
  ~WindowsPaths() override { fs::current_path(workingDirectory_); }

  // With the folder C:\t, "<dir/>/in/A.DAT" becomes "C:/t/in/A.DAT" and "<drive>A.DAT" becomes
  // "C:A.DAT". The folder's path must begin with a drive letter and colon, because "<drive>" is
  // its first two characters.
  std::string Spelled(std::string text) const {
    const std::string dir = Utf8Path(dir_.Path().lexically_normal().make_preferred());
    std::string slashed = dir;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    for (const auto& [placeholder, value] : {std::pair<std::string, std::string>{"<dir>", dir},
                                             {"<dir/>", slashed},
                                             {"<drive>", dir.substr(0, 2)}}) {
      // Each search restarts at the front of the text. The loop ends because no value can contain
      // a placeholder: Windows allows no "<" or ">" in file names.
      for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
        text.replace(at, placeholder.size(), value);
      }
    }
    return text;
  }

  std::vector<std::string> records_;
  // Initialised before the constructor body and before a test changes the current folder, so it
  // holds the folder to return to.
  const fs::path workingDirectory_ = fs::current_path();
};

// The parameter is added here and not in WindowsPaths, which keeps that fixture usable for the
// plain TEST_F cases below.
class WindowsTargetNames : public WindowsPaths,
                           public ::testing::WithParamInterface<WindowsPathCase> {};

TEST_P(WindowsTargetNames, FollowTheDroppedPathAndTheTargetDirectory) {
  const WindowsPathCase& row = GetParam();
  // A drive-relative path ("C:PL2012.DAT") is read from the drive's current folder.
  fs::current_path(dir_.Path() / "in");
  host_.zielVerzeichnis = Spelled(row.zielVerzeichnis);

  Drop({Spelled(row.dropped)});

  ASSERT_EQ(host_.log.back(), "Job done!");
  EXPECT_EQ(host_.zielVerzeichnis, Spelled(row.expectedZielVerzeichnis));
  EXPECT_EQ(host_.lastSet, Spelled(row.expectedZielVerzeichnis));
  const std::string target = Spelled(row.expectedTarget);
  EXPECT_NE(
      std::find(host_.log.begin(), host_.log.end(), "Schreibe Zeilen in Datei " + target + "."),
      host_.log.end());
  EXPECT_EQ(ReadUtf8Path(target), Target(PD_2012_HEADER, records_));
}

INSTANTIATE_TEST_SUITE_P(
    DriveFolders, WindowsTargetNames,
    ::testing::Values(WindowsPathCase{"Backslashes", "<dir>\\in\\PL2012.DAT", "", "<dir>\\in\\",
                                      "<dir>\\in\\PL2012.DAT.csv"},
                      WindowsPathCase{"Slashes", "<dir/>/in/PL2012.DAT", "", "<dir/>/in/",
                                      "<dir/>/in/PL2012.DAT.csv"},
                      WindowsPathCase{"SlashLast", "<dir>\\in/PL2012.DAT", "", "<dir>\\in/",
                                      "<dir>\\in/PL2012.DAT.csv"},
                      WindowsPathCase{"DriveRelative", "<drive>PL2012.DAT", "<dir>\\out",
                                      "<dir>\\out\\", "<dir>\\out\\PL2012.DAT.csv"},
                      WindowsPathCase{"TargetCompletedWithBackslash", "<dir>\\in\\PL2012.DAT",
                                      "<dir>\\out", "<dir>\\out\\", "<dir>\\out\\PL2012.DAT.csv"},
                      WindowsPathCase{"TargetWithTrailingBackslash", "<dir>\\in\\PL2012.DAT",
                                      "<dir>\\out\\", "<dir>\\out\\",
                                      "<dir>\\out\\PL2012.DAT.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// The group codes "1\u0161" and "1\u0160" name one file on Windows: the
// second continues it instead of replacing it.
TEST_F(WindowsPaths, GroupCodesThatNameOneFileShareIt) {
  host_.format.SplittHWG = true;
  std::vector<std::string> records;
  for (const char* group : {"1\x9A", "1\x8A", "1\x9A"}) {
    records.push_back(testing::PriceRecord(PD_2012_WIDTH, static_cast<int>(records.size()), group));
  }
  const std::string input = Spelled("<dir>\\in\\A.DAT");
  testing::WriteFile(input, testing::JoinRecords(records, CRLF));

  Drop({input});

  const std::string small = input + "_1\u0161.csv";
  const std::string capital = input + "_1\u0160.csv";
  EXPECT_EQ(std::vector<std::string>(host_.log.begin() + 2, host_.log.end() - 2),
            (std::vector<std::string>{"Schreibe Zeilen in Datei " + small + ".",
                                      "1 Zeilen in Datei " + small + " geschrieben.",
                                      "Schreibe Zeilen in Datei " + capital + ".",
                                      "1 Zeilen in Datei " + capital + " geschrieben.",
                                      "Schreibe Zeilen in Datei " + small + ".",
                                      "1 Zeilen in Datei " + small + " geschrieben."}));
  EXPECT_EQ(ReadUtf8Path(small), Target(PD_2012_HEADER, records));
  EXPECT_EQ(ReadUtf8Path(capital), Target(PD_2012_HEADER, records));
}

TEST_F(WindowsPaths, FoldersInEveryWindowsSpellingAreSkipped) {
  const std::vector<std::string> dropped{Spelled("<dir>\\in\\"), Spelled("<dir>\\in"),
                                         Spelled("<dir/>/in/"), Spelled("<drive>\\")};

  Drop(dropped);

  std::vector<std::string> expected;
  for (const std::string& path : dropped)
    expected.push_back("\"" + path + "\" ist ein Verzeichnis");
  expected.push_back("Job done!");
  // Comparing the whole log also shows that nothing else was logged: one line per folder, quoting
  // the path exactly as dropped, then the normal end of the run.
  EXPECT_EQ(host_.log, expected);
}

// Paths from a command line or a scheduled job, made absolute as the
// system makes them: a server's share stays a share, the \\?\ form stays
// as written, and what the system would strip from a name is stripped
// before the name reaches the log and the target's name.
TEST_F(WindowsPaths, CommandLinePathsAreMadeAbsoluteAsTheSystemDoes) {
  fs::current_path(dir_.Path() / "in");
  const std::vector<std::pair<std::string, std::string>> rows{
      {"\\\\server\\share\\PREISE.DAT", "\\\\server\\share\\PREISE.DAT"},
      {"\\\\server\\share\\out", "\\\\server\\share\\out"},
      {"\\\\?\\<dir>\\in\\..\\PREISE.DAT.", "\\\\?\\<dir>\\in\\..\\PREISE.DAT."},
      {"\\\\?\\UNC\\server\\share\\A.DAT", "\\\\?\\UNC\\server\\share\\A.DAT"},
      {"<drive>PL2012.DAT", "<dir>\\in\\PL2012.DAT"},
      {"PL2012.DAT.", "<dir>\\in\\PL2012.DAT"},
      {"PL2012.DAT ", "<dir>\\in\\PL2012.DAT"},
      {"PL2012.DAT. .", "<dir>\\in\\PL2012.DAT"},
      {"..\\out\\", "<dir>\\out\\"},
      {"<dir/>/in/PL2012.DAT", "<dir>\\in\\PL2012.DAT"},
      {"<dir>\\in\\PL2012.DAT", "<dir>\\in\\PL2012.DAT"},
  };
  for (const auto& [given, absolute] : rows) {
    EXPECT_EQ(AbsolutePath(Spelled(given)), Spelled(absolute)) << given;
  }
}

// A name with a trailing dot from a command line reaches the file that
// every Windows program opens by it, and its target is named without it.
TEST_F(WindowsPaths, TrailingDotOfACommandLinePathIsDroppedBeforeTheRun) {
  const std::string input = AbsolutePath(Spelled("<dir>\\in\\PL2012.DAT."));

  Drop({input});

  ASSERT_EQ(host_.log.back(), "Job done!");
  EXPECT_EQ(ReadUtf8Path(Spelled("<dir>\\in\\PL2012.DAT.csv")), Target(PD_2012_HEADER, records_));
}

}  // namespace
}  // namespace kalvoran
