#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "forwarding_file_system.h"
#include "group_files.h"
#include "run_fixture.h"

namespace kalvoran {
namespace {

using testing::PriceRecord;
using testing::ReadFile;
using Lines = std::vector<std::string>;

class SplitMode : public testing::RunFixture {
 protected:
  SplitMode() { host_.format.SplittHWG = true; }

  // PD 2012 records with the given group codes, in this order.
  std::vector<std::string> Records(const std::vector<std::string>& groups) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      // The position serves as the record number, which lets the comparisons tell apart records of
      // one group and notice a wrong order.
      records.push_back(PriceRecord(295, static_cast<int>(i), groups[i]));
    }
    return records;
  }

  // Cuts off the line that names the input and its format line in front, and "konvertiert" and
  // "Job done!" at the end. This fits only a log of one drop with one converted file.
  Lines LoggedFileLines() const {
    return Lines(host_.log.begin() + 2, host_.log.end() - 2);  // between probe and end
  }
};

// The two log lines of one run of a group's records into its file.
Lines GroupRun(const std::string& file, int records) {
  return {"Schreibe Zeilen in Datei " + file + ".",
          std::to_string(records) + " Zeilen in Datei " + file + " geschrieben."};
}

Lines Concat(const std::vector<Lines>& parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each run of a group code goes to the group's file, and a group that
// comes back continues its file without a second header; a file left from an
// earlier drop is replaced, and so again at the next drop.
TEST_F(SplitMode, EachRunOfAGroupGoesToItsFileWithItsCount) {
  struct Run {
    std::string group;
    int records;
  };
  struct Case {
    const char* what;
    std::vector<std::string> groups;                // of the records, in this order
    std::vector<Run> runs;                          // as logged
    std::map<std::string, std::vector<int>> files;  // group: its records
  };
  const std::vector<Case> cases{
      {"one run per group",
       {"07", "07", "12"},
       {{"07", 2}, {"12", 1}},
       {{"07", {0, 1}}, {"12", {2}}}},
      {"a group that comes back",
       {"07", "12", "07", "07"},
       {{"07", 1}, {"12", 1}, {"07", 2}},
       {{"07", {0, 2, 3}}, {"12", {1}}}},
  };
  for (std::size_t row = 0; row < cases.size(); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.what);
    const auto records = Records(c.groups);
    const std::string input =
        AddFile("PL" + std::to_string(row) + ".DAT", testing::JoinRecords(records, CRLF));
    testing::WriteFile(input + "_07.csv", "left from an earlier drop\r\n");
    const auto expectFiles = [&] {
      for (const auto& [group, indexes] : c.files) {
        std::vector<std::string> lines;
        for (const int index : indexes) lines.push_back(records[index]);
        EXPECT_EQ(ReadFile(input + "_" + group + ".csv"), Target(PD_2012_HEADER, lines)) << group;
      }
    };
    host_.log.clear();

    Drop({input});

    expectFiles();
    Lines expected;
    for (const Run& run : c.runs) {
      expected = Concat({expected, GroupRun(input + "_" + run.group + ".csv", run.records)});
    }
    EXPECT_EQ(LoggedFileLines(), expected);
    EXPECT_EQ(host_.log.back(), "Job done!");

    Drop({input});  // a new drop replaces again

    expectFiles();
  }
}

// More groups than stay open at once, each coming back: files that had to
// be closed are continued, and every run of a group has its two log lines.
TEST_F(SplitMode, InterleavedGroupsBeyondTheOpenFilesKeepTheirFilesAndCounts) {
  constexpr int kGroups = 70;
  std::vector<std::string> groups;
  for (int round = 0; round < 2; ++round) {
    for (int g = 0; g < kGroups; ++g) {
      groups.push_back({static_cast<char>('A' + g / 10), static_cast<char>('0' + g % 10)});
    }
  }
  const auto records = Records(groups);
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CRLF));

  Drop({input});

  Lines expected;
  for (const std::string& group : groups) {
    expected = Concat({expected, GroupRun(input + "_" + group + ".csv", 1)});
  }
  EXPECT_EQ(LoggedFileLines(), expected);
  for (int g = 0; g < kGroups; ++g) {
    EXPECT_EQ(ReadFile(input + "_" + groups[g] + ".csv"),
              Target(PD_2012_HEADER, {records[g], records[g + kGroups]}))
        << groups[g];
  }
}

// Counts the files opened for writing; everything else goes to the system.
class OpenCountingFileSystem final : public testing::ForwardingFileSystem {
 public:
  SystemResult<StagedFile> CreateStaged(const std::string& path) override {
    ++opensForWriting;
    return native_.CreateStaged(path);
  }
  SystemResult<NativeHandle> ReopenStaged(const std::string& staging,
                                          const FileIdentity& parked) override {
    ++opensForWriting;
    return native_.ReopenStaged(staging, parked);
  }

  int opensForWriting = 0;
};

// A file sorted by article has its group codes cycling through all hundred
// two-digit groups: each group file is opened once and stays open.
TEST_F(SplitMode, EveryTwoDigitGroupStaysOpenWhileCodesCycle) {
  std::vector<std::string> groups;
  for (int round = 0; round < 3; ++round) {
    for (int g = 0; g < 100; ++g) {
      groups.push_back({static_cast<char>('0' + g / 10), static_cast<char>('0' + g % 10)});
    }
  }
  const std::string input = AddFile("A.DAT", testing::JoinRecords(Records(groups), CRLF));
  OpenCountingFileSystem fileSystem;

  RunOn(host_, std::vector<std::string>{input}, fileSystem);

  EXPECT_EQ(host_.log.back(), "Job done!");
  EXPECT_EQ(fileSystem.opensForWriting, 100);
}

// A hostile file can name thousands of groups, more than may be open at
// once: the least recently used file is closed for each new one, and every
// group's lines still reach its file in input order.
TEST_F(SplitMode, MoreGroupsThanMayBeOpenKeepEveryLineInItsFileInOrder) {
  // One case only: on Windows "0a" and "0A" name the same file.
  constexpr std::string_view kSymbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr int kGroups = 36 * 36;
  constexpr int kRounds = 3;
  static_assert(kGroups > static_cast<int>(MAX_OPEN_GROUP_FILES));
  std::vector<std::string> groups;
  for (int round = 0; round < kRounds; ++round) {
    for (int g = 0; g < kGroups; ++g) {
      groups.push_back({kSymbols[g / kSymbols.size()], kSymbols[g % kSymbols.size()]});
    }
  }
  const auto records = Records(groups);
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CRLF));

  Drop({input});

  ASSERT_EQ(host_.log.back(), "Job done!");
  EXPECT_EQ(LoggedFileLines().size(), 2 * groups.size());
  for (int g = 0; g < kGroups; ++g) {
    std::vector<std::string> lines;
    for (int round = 0; round < kRounds; ++round) lines.push_back(records[round * kGroups + g]);
    ASSERT_EQ(ReadFile(input + "_" + groups[g] + ".csv"), Target(PD_2012_HEADER, lines))
        << groups[g];
  }
}

#ifndef _WIN32
// A group file is known by the file the system names, not by the spelling:
// through a linked target folder, a returning group still continues it.
TEST_F(SplitMode, GroupFileReachedThroughALinkedFolderIsContinued) {
  std::filesystem::create_directory(Path("out"));
  std::filesystem::create_directory_symlink(Path("out"), Path("link"));
  const auto records = Records({"07", "12", "07"});
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CRLF));
  host_.zielVerzeichnis = Path("out");
  host_.onTick = [this](testing::RecordingHost& host) {
    if (host.ticks == 2) host.zielVerzeichnis = Path("link");
  };

  Drop({input});

  const std::string out = Path("out/A.DAT");
  const std::string link = Path("link/A.DAT");
  EXPECT_EQ(ReadFile(out + "_07.csv"), Target(PD_2012_HEADER, {records[0], records[2]}));
  EXPECT_EQ(ReadFile(out + "_12.csv"), Target(PD_2012_HEADER, {records[1]}));
  EXPECT_EQ(LoggedFileLines(), Concat({GroupRun(out + "_07.csv", 1), GroupRun(link + "_12.csv", 1),
                                       GroupRun(link + "_07.csv", 1)}));
}
#endif

TEST_F(SplitMode, GroupFileOpenAtARejectionGetsItsCount) {
  auto records = Records({"07", "12", "12"});
  records[1][0] = '\n';  // makes the first record seem to end with CR LF
  // The records are joined by CR alone. Together with the "\n" planted in the second one, the
  // first seems to end in CR LF, so the format is recognised with a two-character line end.
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CR));

  Drop({input});

  EXPECT_EQ(host_.log[1], "Datei Format von \"" + input + "\" ist PD 2012.");
  // From there the run takes 295 + 2 = 297 characters for the second record: 294 left of it, the
  // CR and 2 of the third. These do not end in CR LF, so the record is rejected. The open file
  // _07.csv still gets its count, after the two lines about the rejection, and no _12.csv is
  // begun.
  EXPECT_EQ(
      Lines(host_.log.end() - 5, host_.log.end()),
      (Lines{"Datensatz 2 von Datei \"" + input + "\" endet nicht mit dem erkannten Zeilenende!",
             "Zeile: \"" + records[1].substr(1) + "\r" + records[2].substr(0, 2),
             "1 Zeilen in Datei " + input + "_07.csv geschrieben.",
             "Datei \"" + input + "\" konvertiert.", "Job done!"}));
}

// A folder chosen during the run takes the group files opened after it; a
// file opened before stays where it is, and the folder the run sets is
// completed only at the next input.
struct FolderChange {
  const char* what;
  std::vector<std::string> groups;  // of the records, in this order
  int changedAtCall;                // of the observer's ticks
  struct File {
    bool inNewFolder;
    std::string group;
    std::vector<int> records;
  };
  std::vector<File> files;

  friend void PrintTo(const FolderChange& change, std::ostream* out) { *out << change.what; }
};

class SplitModeFolderChange : public SplitMode,
                              public ::testing::WithParamInterface<FolderChange> {};

TEST_P(SplitModeFolderChange, GroupFilesOpenedAfterTheChangeGoToTheNewFolder) {
  const FolderChange& change = GetParam();
  std::filesystem::create_directory(Path("neu"));
  const auto records = Records(change.groups);
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CRLF));
  host_.onTick = [this, &change](testing::RecordingHost& host) {
    if (host.ticks == change.changedAtCall) host.zielVerzeichnis = Path("neu");
  };

  Drop({input});

  for (const FolderChange::File& file : change.files) {
    std::vector<std::string> lines;
    for (const int index : file.records) lines.push_back(records[index]);
    const std::string folder = file.inNewFolder ? Completed(Path("neu")) : Dir();
    EXPECT_EQ(ReadFile(folder + "A.DAT_" + file.group + ".csv"), Target(PD_2012_HEADER, lines))
        << folder << " " << file.group;
  }
  EXPECT_EQ(host_.lastSet, Dir());
  EXPECT_EQ(host_.log.back(), "Job done!");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SplitModeFolderChange,
    ::testing::Values(
        FolderChange{"NextGroupFile", {"07", "12"}, 2, {{false, "07", {0}}, {true, "12", {1}}}},
        FolderChange{"ReturningGroup",
                     {"07", "12", "07"},
                     3,
                     {{false, "07", {0}}, {false, "12", {1}}, {true, "07", {2}}}}),
    [](const ::testing::TestParamInfo<FolderChange>& info) {
      return std::string(info.param.what);
    });

// Characters that leave the folder, that FAT, exFAT or Windows refuse in a
// name, and control characters become "_", on every system alike; letters
// and blanks stay.
TEST_F(SplitMode, GroupCodesBecomeSafeFileNames) {
  struct Case {
    std::string code;
    std::string inName;
  };
  const std::vector<Case> rows{
      {"/.", "_."},
      {"\"\"", "__"},
      {"*?", "__"},
      {":<", "__"},
      {">|", "__"},
      {"\\1", "_1"},
      {"\x01\x7F", "__"},
      {"  ", "  "},
      {"\xE4"
       "1",
       "\u00e41"},
  };
  std::vector<std::string> records;
  for (const Case& row : rows) records.push_back(PriceRecord(295, 0, row.code));
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CRLF));

  Drop({input});

  for (const Case& row : rows) {
    EXPECT_TRUE(std::filesystem::exists(testing::NativePath(input + "_" + row.inName + ".csv")))
        << row.inName;
  }
  EXPECT_EQ(host_.log.back(), "Job done!");
}

}  // namespace
}  // namespace kalvoran
