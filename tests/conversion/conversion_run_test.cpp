/*
 * Drops generated price files on a recording host and compares the log, the target's bytes, the
 * folder and the host's callbacks with what a run must leave behind. Inputs are records of 166 or
 * 295 bytes joined by a line end, and the expected target is built from the same records. Drop
 * works on host_, which keeps settings, target directory and log from one drop to the next; tests
 * with several drops rely on that or reset what they need. Where the requests to the file system
 * matter, RunOn is given one that notes them.
 */
#include "conversion_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "forwarding_file_system.h"
#include "run_fixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kalvoran {
namespace {

using testing::PriceFile;
using testing::PriceRecord;
using testing::ReadFile;
using Lines = std::vector<std::string>;

// googletest builds a new fixture for each test, so what one test sets in host_ does not reach the
// next.
class ConversionRun : public testing::RunFixture {};

TEST_F(ConversionRun, TypicalFileIsConvertedAndEveryStepLogged) {
  const std::vector<std::string> records{PriceRecord(295, 0), PriceRecord(295, 1),
                                         PriceRecord(295, 2)};
  const std::string input = AddFile("PREISE.DAT", testing::JoinRecords(records, CRLF));

  Drop({input});

  // The whole log is compared, so an added, missing or reordered message fails here.
  EXPECT_EQ(host_.log, (Lines{"Datei \"" + input + "\" wird bearbeitet",
                              "Datei Format von \"" + input + "\" ist PD 2012.",
                              "Schreibe Zeilen in Datei " + input + ".csv.",
                              "3 Zeilen in Datei " + input + ".csv geschrieben.",
                              "Datei \"" + input + "\" konvertiert.", "Job done!"}));
  EXPECT_EQ(ReadFile(input + ".csv"), Target(PD_2012_HEADER, records));
  // No target directory was set: the run took the input's folder and handed it to the host.
  EXPECT_EQ(host_.zielVerzeichnis, Dir());
  EXPECT_EQ(host_.lastSet, Dir());
  // Watched while it worked, let go afterwards.
  EXPECT_TRUE(host_.watchedAtLog.front());
  EXPECT_EQ(host_.watchStarts, 1);
  EXPECT_EQ(host_.progress, nullptr);
  // Once before the path, once per record, once after the file.
  EXPECT_EQ(host_.ticks, 1 + 3 + 1);
}

TEST_F(ConversionRun, SettingsShapeTheTargetFile) {
  struct Case {
    std::string_view lineEnd;
    std::string_view bytes;
    bool csv;
    bool euro;
  };
  const std::vector<std::string> records{PriceRecord(166, 0), PriceRecord(166, 1)};
  const std::string input = AddFile("PL2009.DAT", testing::JoinRecords(records, LF));
  // The input keeps its LF ends while the output takes each of the four, so a line end copied from
  // the input would show. Two cases write .csv and two .txt, so the later of each pair replaces
  // the earlier result.
  for (const Case& c : {Case{CRLF, CRLF, true, false}, Case{LFCR, LFCR, false, true},
                        Case{LF, LF, true, true}, Case{CR, CR, false, false}}) {
    host_.format.sOutZeilenEnde = c.lineEnd;
    host_.SetSuffix(c.csv ? ".csv" : ".txt");
    host_.format.Cent2Euro = c.euro;

    Drop({input});

    EXPECT_EQ(ReadFile(input + (c.csv ? ".csv" : ".txt")),
              Target(PD_2009_HEADER, records, c.bytes, c.euro));
  }
}

TEST_F(ConversionRun, WithoutLineEndTheRunDoesNotStart) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 2, CRLF));
  host_.format.sOutZeilenEnde = {};  // none of the four

  Drop({input});

  // The refusal is the sole message, without even "Job done!": the setting is checked before the
  // first path is taken up.
  EXPECT_EQ(host_.log, Lines{"Zeilenende muss CR, LF, LF/CR oder CR/LF sein"});
  EXPECT_EQ(host_.ticks, 0);
  EXPECT_FALSE(host_.watchedAtLog.front());
  EXPECT_EQ(host_.watchStarts, 0);
  EXPECT_FALSE(std::filesystem::exists(input + ".csv"));
}

TEST_F(ConversionRun, EmptyDropOnlyReportsJobDone) {
  // Without paths the run still starts and ends in the usual way, unlike a refused one: watching
  // begins once, and the progress pointer is gone afterwards.
  Drop({});
  EXPECT_EQ(host_.log, Lines{"Job done!"});
  EXPECT_EQ(host_.watchStarts, 1);
  EXPECT_EQ(host_.progress, nullptr);
}

TEST_F(ConversionRun, DirectoriesEmptyNamesAndNonPriceFilesAreSkipped) {
  const std::string folder = Path("Ordner");
  std::filesystem::create_directory(folder);
  // One 166-byte record with CR LF, 168 bytes in all, is turned down as no price file, whereas a
  // single 295-byte record below is enough.
  const std::string shortFile = AddFile("KURZ.DAT", PriceFile(166, 1, CRLF));
  const std::string good = AddFile("GUT.DAT", PriceFile(295, 1, CRLF));

  Drop({folder, "", shortFile, good});

  // Stops at a short log, as the indexing below would read past its end.
  ASSERT_GE(host_.log.size(), 5u);
  EXPECT_EQ(host_.log[0], "\"" + folder + "\" ist ein Verzeichnis");
  EXPECT_EQ(host_.log[1], "Datei \"\" ist unbekannt");
  EXPECT_EQ(host_.log[2], "Datei \"" + shortFile + "\" wird bearbeitet");
  EXPECT_EQ(host_.log[3], "\"" + shortFile + "\" ist keine Preisdatei");
  EXPECT_EQ(host_.log[4], "Datei \"" + good + "\" wird bearbeitet");
  EXPECT_EQ(host_.log.back(), "Job done!");
  EXPECT_FALSE(std::filesystem::exists(shortFile + ".csv"));
  EXPECT_TRUE(std::filesystem::exists(good + ".csv"));
}

TEST_F(ConversionRun, FirstFileFixesTheTargetDirectoryForLaterFiles) {
  std::filesystem::create_directory(Path("a"));
  std::filesystem::create_directory(Path("b"));
  const std::string first = AddFile("a/A.DAT", PriceFile(295, 1, CRLF));
  const std::string second = AddFile("b/B.DAT", PriceFile(295, 1, CRLF));

  Drop({first});
  // The directory set by the first drop is still in the host, so B.DAT goes to a although it lies
  // in b.
  Drop({second});

  EXPECT_EQ(host_.zielVerzeichnis, Completed(Path("a")));
  EXPECT_TRUE(std::filesystem::exists(Path("a") + "/B.DAT.csv"));
  EXPECT_FALSE(std::filesystem::exists(Path("b/B.DAT.csv")));
}

TEST_F(ConversionRun, ChosenTargetDirectoryIsCompletedAtTheNextFile) {
  std::filesystem::create_directory(Path("ziel"));
  const std::string input = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  // Set without a trailing separator; the run hands the completed form back to the host.
  host_.zielVerzeichnis = Path("ziel");

  Drop({input});

  EXPECT_EQ(host_.zielVerzeichnis, Completed(Path("ziel")));
  EXPECT_EQ(host_.lastSet, Completed(Path("ziel")));
  EXPECT_TRUE(std::filesystem::exists(Path("ziel/A.DAT.csv")));
}

TEST_F(ConversionRun, SettingsChangedDuringARunApplyFromTheNextDrop) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 3, CRLF));
  // The first tick comes before the path, so the settings change before target name and line end
  // are put to use. The run still goes by those it began with.
  host_.onTick = [](testing::RecordingHost& host) {
    host.SetSuffix(".txt");
    host.format.sOutZeilenEnde = LF;
  };

  Drop({input});

  // The two characters right after the header are its line end, which tells which setting was
  // used.
  EXPECT_EQ(ReadFile(input + ".csv").substr(PD_2012_HEADER.size(), 2), "\r\n");
  EXPECT_FALSE(std::filesystem::exists(input + ".txt"));

  // Only the hook goes; .txt and LF stay set in the host and hold for this drop.
  host_.onTick = nullptr;
  Drop({input});

  const std::string next = ReadFile(input + ".txt");
  EXPECT_EQ(next.substr(PD_2012_HEADER.size(), 1), "\n");
  // The input ends its lines with CR LF, so a CR here would have been carried over from it.
  EXPECT_EQ(next.find('\r'), std::string::npos);
}

TEST_F(ConversionRun, ExistingTargetFileIsReplaced) {
  const std::string input = AddFile("A.DAT", PriceFile(295, 1, CRLF));
  // Longer than the new result, so bytes left over from the old file would show in the comparison.
  testing::WriteFile(input + ".csv", std::string(5000, 'x'));
  const auto permissions = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  std::filesystem::permissions(testing::NativePath(input + ".csv"), permissions);

  Drop({input});

  EXPECT_EQ(ReadFile(input + ".csv"), Target(PD_2012_HEADER, {PriceRecord(295, 0)}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(testing::NativePath(Dir())),
                          std::filesystem::directory_iterator()),
            2)
      << "nothing but input and target is left in the folder";
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::status(input + ".csv").permissions(), permissions)
      << "the replaced file's permissions are kept";
#endif
}

#ifndef _WIN32
// The target's room is allocated for the whole input at once; a run that
// stops early gives back what it did not fill.
TEST_F(ConversionRun, TargetStoppedEarlyKeepsNoRoomBeyondItsEnd) {
  std::string priceFile = PriceFile(295, 4000, CRLF);
  // Records start at multiples of 297, 295 bytes and CR LF, so this line end is at 891 + 295 =
  // 1186. The run stops there with three lines written.
  priceFile.replace(3 * 297 + 295, 2, "xx");  // the fourth record's line end
  const std::string input = AddFile("A.DAT", priceFile);

  Drop({input});

  struct stat target {};
  ASSERT_EQ(::stat((input + ".csv").c_str(), &target), 0);
  // Header and three lines fit in 4 KiB. A larger file would mean that the run did not stop early,
  // and the check of its room would prove nothing.
  ASSERT_LT(target.st_size, 4 * 1024);
  // st_blocks counts units of 512 bytes. Room for 4,000 records is about 1.2 MB, so 64 KiB allows
  // for the file system's own rounding and still catches room that was kept.
  EXPECT_LE(target.st_blocks * 512, 64 * 1024) << "room reserved for 4,000 lines was kept";
}
#endif

// The one target gets room for what its layout and line end write, not
// for the longest line of any layout: a PD 2009 file took 1.7 times its size.
TEST_F(ConversionRun, TargetRoomIsWhatTheLayoutWrites) {
  // Notes each size asked for and passes the request on, so the run works on real files and the
  // figure can be compared with the finished target.
  class RecordingReserve final : public testing::ForwardingFileSystem {
   public:
    void Reserve(NativeHandle file, std::int64_t bytes) override {
      reserved.push_back(bytes);
      native_.Reserve(file, bytes);
    }
    std::vector<std::int64_t> reserved;
  };
  struct Case {
    const char* name;
    int width;
    int records;
    std::string_view lineEnd;
    bool euro;
    bool utf8;
  };
  const Case cases[] = {
      {"Pd2009CrLf", 166, 6000, CRLF, false, false},
      {"Pd2009EuroLf", 166, 6000, LF, true, false},
      {"Pd2012CrLf", 295, 4000, CRLF, false, false},
      {"Pd2012Utf8", 295, 4000, CRLF, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.format.sOutZeilenEnde = c.lineEnd;
    host_.format.Cent2Euro = c.euro;
    host_.format.Kodierung = c.utf8 ? TKodierung::Utf8 : TKodierung::Ansi;
    const std::string input =
        AddFile(std::string(c.name) + ".DAT", PriceFile(c.width, c.records, CRLF));
    // New for each case, so its list holds the requests of one run alone.
    RecordingReserve fileSystem;

    RunOn(host_, std::vector<std::string>{input}, fileSystem);

    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(input + ".csv"));
    // One request covers the whole file; asking again for each line or block would fail here.
    ASSERT_EQ(fileSystem.reserved.size(), 1u);
    if (c.utf8) {
      // A shaped line may grow: a quarter more for each.
      EXPECT_GE(fileSystem.reserved[0], size);
      // A target of 1,200,000 bytes, say, may have at most 1,200,000 + 300,000 + 1,024 = 1,501,024
      // bytes reserved.
      EXPECT_LE(fileSystem.reserved[0], size + size / 4 + 1024);
    } else {
      // Layout, line end and euro setting fix the length of a line, so the exact size, header
      // included, can be reckoned ahead.
      EXPECT_EQ(fileSystem.reserved[0], size);
    }
  }
}

// Three PD 2009 records r0, r1, r2; "<in>" in a log line stands for the
// input's path. Bytes where a line end belongs matter only when they shift
// the records after them.
struct LineEndCase {
  // Serves as trace label and as the input's file name, so it must be usable as one.
  const char* name;
  std::string bytes;
  std::size_t converted;  // r0 .. r(converted - 1)
  Lines logged;           // between the "Schreibe" line and the count line
};

// The first record's end sets the line end and with it the step from record to record: 166 + 2
// bytes for CR LF, 166 + 1 for LF.
TEST_F(ConversionRun, LineEndsAndTailStopOnlyWhereRecordsWouldBeShifted) {
  const std::string r0 = PriceRecord(166, 0);
  const std::string r1 = PriceRecord(166, 1);
  const std::string r2 = PriceRecord(166, 2);
  const std::string shifted =
      "Datensatz 2 von Datei \"<in>\" endet nicht mit dem erkannten Zeilenende!";
  // Another end of the same length passes when made of CR and LF. The mark 0x1A passes in a line
  // end only if nothing but CR, LF or 0x1A follows. A tail of those bytes alone is dropped in
  // silence; one with other bytes is left out and its length logged: "\rAB" counts as 3, CR
  // included. A last record may lack its line end or have half of it, but r2 + "Z" is a tail of
  // 167 bytes and no record.
  const LineEndCase cases[] = {
      {"AllCrLf", r0 + "\r\n" + r1 + "\r\n" + r2 + "\r\n", 3, {}},
      {"CrLfFileWithOneLfCr", r0 + "\r\n" + r1 + "\n\r" + r2 + "\r\n", 3, {}},
      {"LfFileLastEndsCrLf", r0 + "\n" + r1 + "\n" + r2 + "\r\n", 3, {}},
      {"LfFileLastEndsWithEofMark", r0 + "\n" + r1 + "\n" + r2 + "\x1A", 3, {}},
      {"CrLfFileLastEndsCrOnly", r0 + "\r\n" + r1 + "\r\n" + r2 + "\r", 3, {}},
      {"LastWithoutLineEnd", r0 + "\r\n" + r1 + "\r\n" + r2, 3, {}},
      {"LastEndsCrThenEofMark", r0 + "\r\n" + r1 + "\r\x1A", 2, {}},
      {"EmptyLastLine", r0 + "\r\n" + r1 + "\r\n\r\n", 2, {}},
      {"EofMarkAlone", r0 + "\r\n" + r1 + "\r\n\x1A", 2, {}},
      {"EmptyLinesAndEofMarks", r0 + "\r\n" + r1 + "\r\n\n\x1A\r\x1A", 2, {}},
      {"OneByteTail",
       r0 + "\r\n" + r1 + "\r\nA",
       2,
       {"1 Byte am Ende von Datei \"<in>\" ist kein vollst\u00e4ndiger Datensatz."}},
      {"ThreeByteTail",
       r0 + "\r\n" + r1 + "\r\n\rAB",
       2,
       {"3 Bytes am Ende von Datei \"<in>\" sind kein vollst\u00e4ndiger Datensatz."}},
      {"RecordLongTailWithData",
       r0 + "\r\n" + r1 + "\r\n" + r2 + "Z",
       2,
       {"167 Bytes am Ende von Datei \"<in>\" sind kein vollst\u00e4ndiger Datensatz."}},
      {"LfOnlyInCrLfFile",
       r0 + "\r\n" + r1 + "\n" + r2 + "\r\n",
       1,
       {shifted, "Zeile: \"" + r1 + "\n" + r2.substr(0, 1)}},
      {"EofMarkBeforeTheLastRecord",
       r0 + "\n" + r1 + "\x1A" + r2 + "\n",
       1,
       {shifted, "Zeile: \"" + r1 + "\x1A"}},
      {"EofMarkOnLastRecordBeforeData",
       r0 + "\r\n" + r1 + "\x1A\nABC",
       1,
       {shifted, "Zeile: \"" + r1 + "\x1A\n"}},
  };
  const std::string records[] = {r0, r1, r2};
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The host gathers its log over the drops; without this the second case would also see the
    // first one's lines.
    host_.log.clear();
    const std::string input = AddFile(std::string(c.name) + ".DAT", c.bytes);

    Drop({input});

    Lines expected{"Datei \"" + input + "\" wird bearbeitet",
                   "Datei Format von \"" + input + "\" ist PD 2009.",
                   "Schreibe Zeilen in Datei " + input + ".csv."};
    // Taken by value, as the placeholder is overwritten in it; the first one in a line is filled
    // in.
    for (std::string line : c.logged) {
      const auto at = line.find("<in>");
      if (at != std::string::npos) line.replace(at, 4, input);
      expected.push_back(line);
    }
    expected.push_back(std::to_string(c.converted) + " Zeilen in Datei " + input +
                       ".csv geschrieben.");
    expected.push_back("Datei \"" + input + "\" konvertiert.");
    expected.push_back("Job done!");
    EXPECT_EQ(host_.log, expected);
    // The inner braces make a vector from a pointer range, not from two elements: converted = 2
    // gives r0 and r1.
    EXPECT_EQ(ReadFile(input + ".csv"), Target(PD_2009_HEADER, {records, records + c.converted}));
  }
}

TEST_F(ConversionRun, RecordWithAnotherLineEndEndsTheFileWithoutShiftedLines) {
  // LF line ends, and the second record begins with CR: the first record
  // seems to end with LF CR, and everything after would be shifted by a byte.
  std::vector<std::string> records{PriceRecord(166, 0), PriceRecord(166, 1), PriceRecord(166, 2)};
  // Overwrites a byte instead of inserting one, so the record stays 166 bytes long and only the
  // boundary before it is misread.
  records[1][0] = '\r';
  const std::string input = AddFile("A.DAT", testing::JoinRecords(records, LF));
  const std::string next = AddFile("B.DAT", PriceFile(295, 1, CRLF));

  Drop({input, next});

  // In steps of 168 bytes the second read starts at the second byte of records[1]: 165 bytes of
  // it, the LF, and two bytes of records[2]. Those two stand where LF CR is expected, so the file
  // ends here.
  const std::string secondRecordAsRead = records[1].substr(1) + "\n" + records[2].substr(0, 2);
  // Positions 3 to 6 follow the first file's three opening messages. A file that ends early does
  // not end the run, so the messages for B.DAT come after them.
  EXPECT_EQ(
      std::vector<std::string>(host_.log.begin() + 3, host_.log.begin() + 7),
      (Lines{"Datensatz 2 von Datei \"" + input + "\" endet nicht mit dem erkannten Zeilenende!",
             "Zeile: \"" + secondRecordAsRead, "1 Zeilen in Datei " + input + ".csv geschrieben.",
             "Datei \"" + input + "\" konvertiert."}));
  EXPECT_EQ(ReadFile(input + ".csv"), Target(PD_2009_HEADER, {records[0]}));
  EXPECT_EQ(host_.log.back(), "Job done!");
}

TEST_F(ConversionRun, RejectedRecordTextIsLoggedAsUtf8) {
  std::string record = PriceRecord(295, 1);
  // 0xE4 alone is no valid UTF-8, so a byte logged unchanged would differ from the two-byte form
  // expected below.
  record[5] = '\xE4';
  // The lone LF brings the rejection: in a CR LF file, it and the first byte of the third record
  // are taken for the line end.
  const std::string input =
      AddFile("A.DAT", PriceRecord(295, 0) + "\r\n" + record + "\n" + PriceRecord(295, 2));

  Drop({input});

  EXPECT_EQ(host_.log[2], "Schreibe Zeilen in Datei " + input + ".csv.");
  // Message 3 names the rejected record by number, message 4 quotes it.
  const std::string logged = host_.log[4];
  EXPECT_TRUE(logged.starts_with("Zeile: \"AN1DE\u00e4G")) << logged;
  // The bytes read as line end are quoted too, so the LF stays in the message.
  EXPECT_NE(logged.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace kalvoran
