// The conversion against the running system's own files: paths as the
// system writes them, files held by another program, bytes as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "conversion_error.h"
#include "conversion_host.h"
#include "conversion_run.h"
#include "held_file.h"
#include "record_formatter.h"

namespace kalvoran {
namespace {

namespace fs = std::filesystem;
using test::HeldFile;
using test::HeldFileSystemMessage;

// Minimal host without a user interface. It keeps in plain members what a run reads from and
// writes to its host, so a test sets them before the drop and reads them afterwards. The two flags
// start in the idle state, to which a run has to return even when it fails.
class LogHost final : public ConversionHost {
 public:
  std::map<SettingEntry, bool> checked{{SettingEntry::mi_CSV, true}, {SettingEntry::mi_CRLF, true}};
  std::string zielVerzeichnis;
  std::vector<std::string> log;
  bool dropTargetEnabled = true;
  bool busyIndicatorVisible = false;

  // An entry absent from the map counts as unchecked, so tests list just the options they switch
  // on.
  bool IsChecked(SettingEntry entry) const override {
    const auto found = checked.find(entry);
    return found != checked.end() && found->second;
  }
  std::string ZielVerzeichnis() const override { return zielVerzeichnis; }
  void SetZielVerzeichnis(const std::string& directory) override { zielVerzeichnis = directory; }
  void SetZielverzeichnisCaption(const std::string&) override {}
  void SetDropTargetEnabled(bool enabled) override { dropTargetEnabled = enabled; }
  void SetBusyIndicatorVisible(bool visible) override { busyIndicatorVisible = visible; }
  void AppendLog(std::string_view line) override { log.emplace_back(line); }
  void ProcessPendingMessages() override {}
};

// u8string gives UTF-8 on every system, whereas string() on Windows would go through the local
// code page and could change or reject umlauts.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Binary mode keeps CR LF as two bytes on Windows; text mode would hide a wrong line end. A file
// that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the file is complete and no
// longer open when the next line runs. An existing file is replaced.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A PD 2012 record is its 25 fields one after another and its line the same
// fields joined by ";". The umlaut and the "\r" inside fields must reach the
// file as the very bytes they are.
constexpr std::array<int, 25> kPd2012FieldLengths = {
    1, 25, 22, 4, 5, 30, 30, 30, 14, 14, 10, 1, 10, 14, 14, 1, 1, 3, 7, 13, 25, 8, 8, 4, 1};

// An input and the exact target it must produce, built side by side from the same fields.
struct PriceFile {
  std::string bytes;
  std::string expectedTarget;  // with the header and CR LF line ends
};

// Builds both sides in one pass, so they cannot drift apart. The field lengths add up to 295; with
// 24 separators an output line has 319 bytes, and with CR LF each input record takes 297.
PriceFile TwoRecordPd2012File() {
  PriceFile file;
  file.expectedTarget = std::string(PD_2012_HEADER) + "\r\n";
  // Field i is filled with the letter i places after the start, so the 25 fields run from A to Y
  // in the first record and from a to y in the second. A field that is swapped, cut or taken from
  // the wrong record changes the result.
  for (const char groupStart : {'A', 'a'}) {
    std::string record;
    std::string line;
    for (std::size_t i = 0; i < kPd2012FieldLengths.size(); ++i) {
      std::string field(static_cast<std::size_t>(kPd2012FieldLengths[i]),
                        static_cast<char>(groupStart + i));
      // Five bytes replace five, so the field keeps its 30 bytes and the later fields their
      // positions. The bytes are single-byte umlauts, not valid UTF-8, and the CR lies inside the
      // field, far from the place of a line end.
      if (i == 7) field.replace(0, 5, "Gr\xFC\xDF\r");
      record += field;
      line += field;
      // The last field gets no separator, as PD 2012 lines end without one.
      if (i + 1 < kPd2012FieldLengths.size()) line += ';';
    }
    file.bytes += record + "\r\n";
    file.expectedTarget += line + "\r\n";
  }
  return file;
}

// Gives each test its own folder with an "in" folder holding the price file and an empty "out"
// folder. The input file and the working directory are taken when the fixture is constructed,
// before SetUp writes the one and a test changes the other.
class NativeFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("kalvoran-") + test->test_suite_name() + "-" + test->name();
    // Names of parameterized tests contain slashes, which would otherwise be taken as further
    // folder levels.
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() / name;
    // Clears what an aborted earlier run may have left, so that no old target is mistaken for a
    // new one.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "in");
    fs::create_directories(dir_ / "out");
    WriteBytes(Input(), priceFile_.bytes);
  }

  void TearDown() override {
    // Has to come before the removal: a test may have moved into the folder, and Windows does not
    // delete a folder that is some process's current one.
    fs::current_path(workingDirectory_);
    fs::remove_all(dir_);
  }

  fs::path Input() const { return dir_ / "in" / "PL2012.DAT"; }
  // The default target: with no target directory set, the output goes next to the input and adds
  // ".csv" to its full name.
  fs::path Target() const { return dir_ / "in" / "PL2012.DAT.csv"; }

  const PriceFile priceFile_ = TwoRecordPd2012File();
  const fs::path workingDirectory_ = fs::current_path();
  fs::path dir_;
  LogHost host_;
};

// A held input is an exception that leaves the whole run, unlike a held target, which ends up in
// the log. The host must still be back in its idle state after the throw.
TEST_F(NativeFileSystemTest, InputHeldByAnotherProgramEndsTheRunWithTheSystemsText) {
  const HeldFile held(Input());
  ASSERT_TRUE(held.Held());
  // The same path twice: if the run went on after the first failure, a second "wird bearbeitet"
  // line would appear in the log.
  const std::vector<std::string> dropped{Utf8(Input()), Utf8(Input())};

  try {
    DropTarget1DragDrop(host_, dropped);
    FAIL() << "the run went on";
  } catch (const ConversionError& failure) {
    EXPECT_EQ(failure.what(), "Datei " + Utf8(Input()) + " kann nicht ge\u00f6ffnet werden. " +
                                  HeldFileSystemMessage());
  }
  // Comparing the entire log shows that the failure itself is not logged here; its text travels in
  // the exception.
  EXPECT_EQ(host_.log, std::vector<std::string>{"Datei \"" + Utf8(Input()) + "\" wird bearbeitet"});
  EXPECT_TRUE(host_.dropTargetEnabled);
  EXPECT_FALSE(host_.busyIndicatorVisible);
  EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(NativeFileSystemTest, TargetHeldByAnotherProgramEndsTheRunAndStaysUntouched) {
  // Old content that would be lost if the target were emptied before the failure was noticed.
  WriteBytes(Target(), "alt");
  {
    // The inner block ends the hold before the target is read back below, as reading a held file
    // could fail too.
    const HeldFile held(Target());
    ASSERT_TRUE(held.Held());
    // No try block is needed: this failure is turned into a "Wir haben ein Problem" line instead
    // of being thrown.
    DropTarget1DragDrop(host_, std::vector<std::string>{Utf8(Input())});
  }
  ASSERT_FALSE(host_.log.empty());
  EXPECT_EQ(host_.log.back(), "Wir haben ein Problem: Datei \"" + Utf8(Target()) +
                                  "\" kann nicht erstellt werden. " + HeldFileSystemMessage() +
                                  "!");
  EXPECT_EQ(ReadBytes(Target()), "alt");
  EXPECT_TRUE(host_.dropTargetEnabled);
  EXPECT_FALSE(host_.busyIndicatorVisible);
}

#ifdef _WIN32

// Counterpart of Utf8. A path made from a plain char string would be read in the Windows code
// page.
fs::path FromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// "<dir>" stands for the test's folder as the system spells it (with
// backslashes), "<dir/>" for the same with slashes, "<drive>" for its drive.
struct WindowsPathCase {
  const char* name;
  std::string dropped;
  std::string zielVerzeichnis;  // before the run
  std::string expectedZielVerzeichnis;
  std::string expectedTarget;

  // Makes the test framework print the row's name in its messages rather than the raw bytes of the
  // struct.
  friend void PrintTo(const WindowsPathCase& row, std::ostream* out) { *out << row.name; }
};

// Adds the path rows to the fixture, so each row runs with a fresh folder and input file.
class WindowsPathTest : public NativeFileSystemTest,
                        public ::testing::WithParamInterface<WindowsPathCase> {
 protected:
  // Fills the placeholders in a copy of the text. With a test folder of C:\T,
  // "<dir/>/in/PL2012.DAT" becomes "C:/T/in/PL2012.DAT" and "<drive>PL2012.DAT" becomes
  // "C:PL2012.DAT".
  std::string Spelled(std::string text) const {
    std::string dir = Utf8(dir_.lexically_normal().make_preferred());
    std::string slashed = dir;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    for (const auto& [placeholder, value] : {std::pair<std::string, std::string>{"<dir>", dir},
                                             {"<dir/>", slashed},
                                             {"<drive>", dir.substr(0, 2)}}) {
      // Searching again from the start ends because no value contains a placeholder: "<" is not
      // allowed in Windows file names.
      for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
        text.replace(at, placeholder.size(), value);
      }
    }
    return text;
  }
};

TEST_P(WindowsPathTest, NamesTheTargetFromTheDroppedPath) {
  const WindowsPathCase& row = GetParam();
  // A drive-relative path ("C:PL2012.DAT") is read from the drive's current folder.
  fs::current_path(dir_ / "in");
  host_.zielVerzeichnis = Spelled(row.zielVerzeichnis);

  DropTarget1DragDrop(host_, std::vector<std::string>{Spelled(row.dropped)});

  // Checked first, since the remaining expectations mean little if the run did not finish.
  ASSERT_EQ(host_.log.back(), "Job done!");
  // The run writes the directory back to the host: an empty one becomes the folder of the dropped
  // file, a given one is kept and completed with a backslash.
  EXPECT_EQ(host_.zielVerzeichnis, Spelled(row.expectedZielVerzeichnis));
  const std::string target = Spelled(row.expectedTarget);
  EXPECT_NE(
      std::find(host_.log.begin(), host_.log.end(), "Schreibe Zeilen in Datei " + target + "."),
      host_.log.end());
  // Reading from the spelled path proves that the file really lies where the log says.
  EXPECT_EQ(ReadBytes(FromUtf8(target)), priceFile_.expectedTarget);
}

// Rows with an empty directory check that the separators stay as dropped, even mixed ones such as
// "<dir>\in/". The last three name the "out" folder, with and without a closing backslash. The row
// names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    DriveFolders, WindowsPathTest,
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

// A folder is recognised with or without a closing separator, and also as a bare drive root, which
// the first 3 characters of the path give, such as "C:\". None of them stops the run, and the log
// repeats the path exactly as it was dropped.
TEST_F(NativeFileSystemTest, FoldersInEveryWindowsSpellingAreSkipped) {
  const std::string dir = Utf8(dir_.lexically_normal().make_preferred());
  std::string slashed = dir;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const std::vector<std::string> dropped{dir + "\\in\\", dir + "\\in", slashed + "/in/",
                                         dir.substr(0, 3)};

  DropTarget1DragDrop(host_, dropped);

  std::vector<std::string> expected;
  for (const std::string& path : dropped)
    expected.push_back("\"" + path + "\" ist ein Verzeichnis");
  expected.push_back("Job done!");
  EXPECT_EQ(host_.log, expected);
}

#endif

}  // namespace
}  // namespace kalvoran
