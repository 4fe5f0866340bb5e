#include <gtest/gtest.h>

#include <filesystem>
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
  SplitMode() { host_.Check(SettingEntry::mi_HWG_Trennen, true); }

  // PD 2012 records with the given group codes, in this order.
  std::vector<std::string> Records(const std::vector<std::string>& groups) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      records.push_back(PriceRecord(295, static_cast<int>(i), groups[i]));
    }
    return records;
  }

  Lines LoggedFileLines() const {
    return Lines(host_.log.begin() + 2, host_.log.end() - 2);  // between probe and end
  }
};

TEST_F(SplitMode, OneFilePerRunOfGroupCodesEachWithItsCount) {
  const auto records = Records({"07", "07", "12"});
  const std::string input = AddFile("PL2012.DAT", testing::JoinRecords(records, CRLF));

  Drop({input});

  EXPECT_EQ(ReadFile(input + "_07.csv"), Target(PD_2012_HEADER, {records[0], records[1]}));
  EXPECT_EQ(ReadFile(input + "_12.csv"), Target(PD_2012_HEADER, {records[2]}));
  EXPECT_EQ(LoggedFileLines(), (Lines{"Schreibe Zeilen in Datei " + input + "_07.csv.",
                                      "2 Zeilen in Datei " + input + "_07.csv geschrieben.",
                                      "Schreibe Zeilen in Datei " + input + "_12.csv.",
                                      "1 Zeilen in Datei " + input + "_12.csv geschrieben."}));
  EXPECT_EQ(host_.log.back(), "Job done!");
}

TEST_F(SplitMode, ReturningGroupContinuesItsFileWithoutSecondHeader) {
  const auto records = Records({"07", "12", "07", "07"});
  const std::string input = AddFile("PL2012.DAT", testing::JoinRecords(records, CRLF));
  testing::WriteFile(input + "_07.csv", "left from an earlier drop\r\n");

  Drop({input});

  EXPECT_EQ(ReadFile(input + "_07.csv"),
            Target(PD_2012_HEADER, {records[0], records[2], records[3]}));
  EXPECT_EQ(ReadFile(input + "_12.csv"), Target(PD_2012_HEADER, {records[1]}));
  EXPECT_EQ(LoggedFileLines(), (Lines{"Schreibe Zeilen in Datei " + input + "_07.csv.",
                                      "1 Zeilen in Datei " + input + "_07.csv geschrieben.",
                                      "Schreibe Zeilen in Datei " + input + "_12.csv.",
                                      "1 Zeilen in Datei " + input + "_12.csv geschrieben.",
                                      "Schreibe Zeilen in Datei " + input + "_07.csv.",
                                      "2 Zeilen in Datei " + input + "_07.csv geschrieben."}));

  Drop({input});  // a new drop replaces again

  EXPECT_EQ(ReadFile(input + "_07.csv"),
            Target(PD_2012_HEADER, {records[0], records[2], records[3]}));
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
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0)
      expected.push_back("1 Zeilen in Datei " + input + "_" + groups[i - 1] + ".csv geschrieben.");
    expected.push_back("Schreibe Zeilen in Datei " + input + "_" + groups[i] + ".csv.");
  }
  expected.push_back("1 Zeilen in Datei " + input + "_" + groups.back() + ".csv geschrieben.");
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
  NativeHandle CreateStaged(const std::string& path, std::string& staging,
                            SystemError& error) override {
    ++opensForWriting;
    return native_.CreateStaged(path, staging, error);
  }
  NativeHandle ReopenStaged(const std::string& staging, const FileIdentity& parked,
                            SystemError& error) override {
    ++opensForWriting;
    return native_.ReopenStaged(staging, parked, error);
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

  DropTarget1DragDrop(host_, std::vector<std::string>{input}, fileSystem);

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
  host_.onProcessMessages = [this](testing::RecordingHost& host) {
    if (host.processCalls == 2) host.zielVerzeichnis = Path("link");
  };

  Drop({input});

  const std::string out = Path("out/A.DAT");
  const std::string link = Path("link/A.DAT");
  EXPECT_EQ(ReadFile(out + "_07.csv"), Target(PD_2012_HEADER, {records[0], records[2]}));
  EXPECT_EQ(ReadFile(out + "_12.csv"), Target(PD_2012_HEADER, {records[1]}));
  EXPECT_EQ(LoggedFileLines(), (Lines{"Schreibe Zeilen in Datei " + out + "_07.csv.",
                                      "1 Zeilen in Datei " + out + "_07.csv geschrieben.",
                                      "Schreibe Zeilen in Datei " + link + "_12.csv.",
                                      "1 Zeilen in Datei " + link + "_12.csv geschrieben.",
                                      "Schreibe Zeilen in Datei " + link + "_07.csv.",
                                      "1 Zeilen in Datei " + link + "_07.csv geschrieben."}));
}
#endif

TEST_F(SplitMode, GroupFileOpenAtARejectionGetsItsCount) {
  auto records = Records({"07", "12", "12"});
  records[1][0] = '\n';  // makes the first record seem to end with CR LF
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CR));

  Drop({input});

  EXPECT_EQ(host_.log[1], "Datei Format von \"" + input + "\" ist PD 2012.");
  EXPECT_EQ(
      Lines(host_.log.end() - 5, host_.log.end()),
      (Lines{"Datensatz 2 von Datei \"" + input + "\" endet nicht mit dem erkannten Zeilenende!",
             "Zeile: \"" + records[1].substr(1) + "\r" + records[2].substr(0, 2),
             "1 Zeilen in Datei " + input + "_07.csv geschrieben.",
             "Datei \"" + input + "\" konvertiert.", "Job done!"}));
}

TEST_F(SplitMode, FolderChosenDuringTheRunNamesTheNextGroupFile) {
  std::filesystem::create_directory(Path("neu"));
  const auto records = Records({"07", "12"});
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CRLF));
  host_.onProcessMessages = [this](testing::RecordingHost& host) {
    if (host.processCalls == 2) host.zielVerzeichnis = Path("neu");
  };

  Drop({input});

  EXPECT_TRUE(std::filesystem::exists(input + "_07.csv"));
  EXPECT_EQ(ReadFile(Completed(Path("neu")) + "A.DAT_12.csv"),
            Target(PD_2012_HEADER, {records[1]}));
  EXPECT_EQ(host_.caption, Dir());  // completed only at the next file
}

TEST_F(SplitMode, GroupComingBackAfterAFolderChangeGoesToTheNewFolder) {
  std::filesystem::create_directory(Path("neu"));
  const auto records = Records({"07", "12", "07"});
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, CRLF));
  host_.onProcessMessages = [this](testing::RecordingHost& host) {
    if (host.processCalls == 3) host.zielVerzeichnis = Path("neu");
  };

  Drop({input});

  EXPECT_EQ(ReadFile(input + "_07.csv"), Target(PD_2012_HEADER, {records[0]}));
  EXPECT_EQ(ReadFile(input + "_12.csv"), Target(PD_2012_HEADER, {records[1]}));
  EXPECT_EQ(ReadFile(Completed(Path("neu")) + "A.DAT_07.csv"),
            Target(PD_2012_HEADER, {records[2]}));
}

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
