// Workbooks read back: what a spreadsheet shows in each cell, the header,
// the sheets past the row limit, and that a workbook is put in place whole.
#include <gtest/gtest.h>

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#endif
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "conversion_log.h"
#include "file_job.h"
#include "input_buffers.h"
#include "input_file.h"
#include "placed_targets.h"
#include "platform/file_system.h"
#include "platform/workbook_scratch.h"
#include "run_fixture.h"
#include "target_buffer.h"
#include "target_naming.h"
#include "target_placing.h"
#include "workbook_reader.h"
#include "workbook_routing.h"
#include "workbook_row.h"

namespace kalvoran::testing {
namespace {

namespace fs = std::filesystem;

// A record whose fields (by column number, from 1) hold the given texts,
// left-aligned in blanks; the other fields are blank but for the group code.
std::string Record(int width, const std::map<int, std::string>& fields,
                   std::string_view group = "07") {
  std::string record(static_cast<std::size_t>(width), ' ');
  const std::span<const RecordField> layout = RecordFieldsOf(width);
  record.replace(CompleteRecordLayoutOf(false, width).groupCodeOffset, group.size(), group);
  for (const auto& [column, text] : fields) {
    const RecordField& field = layout[static_cast<std::size_t>(column - 1)];
    record.replace(field.start - 1, field.length,
                   text + std::string(field.length - text.size(), ' '));
  }
  return record;
}

std::string Column(int column) {
  std::string name;
  for (int n = column; n > 0; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
  return name;
}

class WorkbookTest : public RunFixture {
 protected:
  WorkbookTest() { host_.SetSuffix(".xlsx"); }

  ZipParts Workbook(const std::string& name) const { return ZipParts(ReadFile(Path(name))); }
  static Sheet FirstSheet(const ZipParts& workbook) {
    return ReadSheet(workbook.Part("xl/worksheets/sheet1.xml"));
  }
};

TEST_F(WorkbookTest, KeepsEveryFieldAsTextWithItsZerosAndHasABoldFrozenFilteredHeader) {
  const std::string record = Record(PD_2012_WIDTH, {{2, "  0001234567"},  // blanks before: trimmed
                                                    {4, "0030"},
                                                    {8, "Z\xFCndkerze"},  // Windows-1252
                                                    {9, "00000000001999"},
                                                    {20, "4047024123456"},
                                                    {21, "A&B <1>"}});
  const std::string input = AddFile("PL2012.DAT", record + "\r\n" + record + "\r\n");
  host_.format.Cent2Euro = true;  // changes nothing in PD 2012
  Drop({input});

  EXPECT_EQ(host_.log.back(), "Job done!");
  EXPECT_NE(std::find(host_.log.begin(), host_.log.end(),
                      "2 Zeilen in Datei " + Path("PL2012.DAT.xlsx") + " geschrieben."),
            host_.log.end());
  const ZipParts workbook = Workbook("PL2012.DAT.xlsx");
  EXPECT_EQ(SheetNames(workbook), std::vector<std::string>{"Preise"});
  const Sheet sheet = FirstSheet(workbook);
  EXPECT_EQ(sheet.frozenPane, "A2");
  EXPECT_EQ(sheet.filter, "A1:Y3");
  EXPECT_EQ(sheet.rows, 3);

  // The header: 25 names, umlauts included, every one bold.
  EXPECT_EQ(sheet.Text("A1"), "Abverkauf");
  EXPECT_EQ(sheet.Text("V1"), "Kartonst\u00fcck");
  EXPECT_EQ(sheet.Text("Y1"), "Kennzeichen netto");
  EXPECT_EQ(sheet.At("Z1"), nullptr);
  for (int column = 1; column <= 25; ++column) {
    const SheetCell* cell = sheet.At(Column(column) + "1");
    ASSERT_NE(cell, nullptr) << column;
    EXPECT_TRUE(StyleOf(workbook, cell->style).bold) << column;
  }

  const std::map<std::string, std::string> texts = {
      {"B2", "0001234567"},
      {"D2", "0030"},
      {"H2", "Z\u00fcndkerze"},
      {"I2", "00000000001999"},
      {"T2", "4047024123456"},
      {"U2", "A&B <1>"},
      {"X2", "07"},
  };
  for (const auto& [reference, text] : texts) {
    const SheetCell* cell = sheet.At(reference);
    ASSERT_NE(cell, nullptr) << reference;
    EXPECT_EQ(cell->kind, SheetCell::Kind::Text) << reference;
    EXPECT_EQ(cell->value, text) << reference;
    EXPECT_FALSE(StyleOf(workbook, cell->style).bold) << reference;
  }
  // All-blank fields are empty cells.
  EXPECT_EQ(sheet.At("A2"), nullptr);
  EXPECT_EQ(sheet.At("C2"), nullptr);
  EXPECT_EQ(sheet.cells.size(), 25u + 2 * texts.size());
}

// The suffix chooses the kind of target; line end, encoding and quoting
// leave a workbook's cells as they are.
TEST_F(WorkbookTest, TheSuffixEntryChoosesAWorkbookThatTheTextSettingsLeaveAlone) {
  const std::string record = Record(PD_2012_WIDTH, {{2, "0001234567"}, {8, "Z\xFCnd;\"x\""}});
  const std::string input = AddFile("PL.DAT", record + "\r\n" + record + "\r\n");
  for (const std::string suffix : {".csv", ".xlsx", ".txt"}) {
    host_.SetSuffix(suffix);
    Drop({input});
    EXPECT_TRUE(fs::exists(input + suffix)) << suffix;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 2);
    fs::remove(input + suffix);
  }

  host_.SetSuffix(".xlsx");
  Drop({input});
  const std::string sheet = Workbook("PL.DAT.xlsx").Part("xl/worksheets/sheet1.xml");
  EXPECT_EQ(ReadSheet(sheet).Text("H2"), "Z\u00fcnd;\"x\"");
  host_.format.sOutZeilenEnde = LFCR;
  host_.format.Kodierung = TKodierung::Utf8Bom;
  host_.format.FelderQuoten = true;
  Drop({input});
  EXPECT_EQ(Workbook("PL.DAT.xlsx").Part("xl/worksheets/sheet1.xml"), sheet);
}

// PD 2009's three amounts with "Euro": digits become euros, shown with two
// decimals; anything else stays text as the semicolon file holds it.
TEST_F(WorkbookTest, EuroAmountsOfDigitsBecomeNumbersWithTwoDecimals) {
  struct Case {
    std::string field;  // the amount as the record holds it
    bool euro;
    std::optional<SheetCell::Kind> kind;  // nothing: an empty cell
    std::string value;
  };
  const std::vector<Case> cases = {
      {"00012345", true, SheetCell::Kind::Number, "123.45"},
      {"    1250", true, SheetCell::Kind::Number, "12.5"},
      {"00000000", true, SheetCell::Kind::Number, "0"},
      {"", true, std::nullopt, ""},
      {"-0001250", true, SheetCell::Kind::Text, "-00012,50"},
      {"   12 34", true, SheetCell::Kind::Text, "12 ,34"},
      {"00012345", false, SheetCell::Kind::Text, "00012345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.field + "\" euro " + std::to_string(c.euro));
    host_.format.Cent2Euro = c.euro;
    const std::string record =
        Record(PD_2009_WIDTH, {{4, "0001234567"}, {9, c.field}, {19, "42"}}) + "\n";
    const std::string input = AddFile("PL2009.DAT", record + record);
    Drop({input});
    const ZipParts workbook = Workbook("PL2009.DAT.xlsx");
    const Sheet sheet = FirstSheet(workbook);
    EXPECT_EQ(sheet.filter, "A1:S3");
    EXPECT_EQ(sheet.Text("S1"), "SerialID");
    EXPECT_EQ(sheet.At("T1"), nullptr);  // 19 columns, none empty after them
    EXPECT_EQ(sheet.Text("D2"), "0001234567");
    EXPECT_EQ(sheet.Text("S2"), "42");
    const SheetCell* amount = sheet.At("I2");
    if (!c.kind) {
      EXPECT_EQ(amount, nullptr);
      continue;
    }
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->kind, *c.kind);
    EXPECT_EQ(amount->value, c.value);
    EXPECT_EQ(StyleOf(workbook, amount->style).numberFormat,
              *c.kind == SheetCell::Kind::Number ? "0.00" : "");
  }
}

// What the cell text is of a field's bytes: the spreadsheet reads _xHHHH_
// as one character, so a NUL (which XML cannot hold) is written so, and a
// text that looks like such an escape keeps its underscore escaped.
TEST(WorkbookRow, FieldsBecomeUtf8TextsTheSpreadsheetReadsAsTheyStand) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  a b  ", "a b"},
      {"\xE4\xF6\xFC\xDF\x80", "\u00e4\u00f6\u00fc\u00df\u20ac"},
      {std::string("a\0b", 3), "a_x0000_b"},
      {"_x0041_", "_x005F_x0041_"},
      {"_x00_", "_x00_"},
      {"\x01", "\x01"},  // the library escapes the other control characters
  };
  WorkbookRow row(PD_2009_WIDTH, false);
  for (const auto& [field, text] : cases) {
    SCOPED_TRACE(text);
    const std::span<const WorkbookCell> cells = row.Cells(Record(PD_2009_WIDTH, {{3, field}}));
    ASSERT_EQ(cells.size(), 19u);
    ASSERT_EQ(cells[2].kind, WorkbookCell::Kind::Text);
    EXPECT_EQ(std::string(cells[2].text), text);
  }
  // A record cut short before a field leaves its cell empty.
  const std::span<const WorkbookCell> cells = row.Cells(std::string(15, 'x'));
  EXPECT_EQ(std::string(cells[2].text), "x");
  EXPECT_EQ(cells[3].kind, WorkbookCell::Kind::Empty);
}

// The sheets past the row limit, with a limit of three records a sheet.
TEST_F(WorkbookTest, RecordsPastASheetsRowsGoOnInTheNextSheetWithItsOwnHeader) {
  const TZielformat format{".xlsx", CRLF, false, false};
  ProbeResult layout;
  layout.DateiFormatLaenge = PD_2012_WIDTH;
  const std::string input = AddFile("P.DAT", "");
  host_.zielVerzeichnis = Dir();
  InputBuffers inputBuffers;
  InputFile inputFile(NativeFileSystem(), input, inputBuffers);
  TargetBuffer buffer;
  PlacedTargets placed(NativeFileSystem());
  RunProgress progress;
  const FileJob job{host_,  host_, NativeFileSystem(), buffer, placed, progress, format,
                    layout, input, inputFile};
  ConversionLog log(host_, input);
  TargetPlacing placing(NativeFileSystem(), placed, log, input);
  TargetNaming naming(host_, format, input);
  WorkbookRouting routing(job, naming, log, placing, 4);
  for (int i = 0; i < 7; ++i) {
    routing.Write(Record(PD_2012_WIDTH, {{2, "ART" + std::to_string(i)}}));
  }
  ASSERT_TRUE(routing.Finish());

  const std::string target = Path("P.DAT.xlsx");
  EXPECT_EQ(host_.log, (std::vector<std::string>{
                           "Schreibe Zeilen in Datei " + target + ".",
                           "Datei " + target +
                               ": mehr als 3 Zeilen passen nicht auf ein Blatt; es geht weiter "
                               "im Blatt \"Preise 2\".",
                           "Datei " + target +
                               ": mehr als 3 Zeilen passen nicht auf ein Blatt; es geht weiter "
                               "im Blatt \"Preise 3\".",
                           "7 Zeilen in Datei " + target + " geschrieben.",
                       }));
  const ZipParts workbook = Workbook("P.DAT.xlsx");
  EXPECT_EQ(SheetNames(workbook), (std::vector<std::string>{"Preise", "Preise 2", "Preise 3"}));
  const std::vector<std::vector<std::string>> articles = {
      {"ART0", "ART1", "ART2"}, {"ART3", "ART4", "ART5"}, {"ART6"}};
  for (std::size_t i = 0; i < articles.size(); ++i) {
    SCOPED_TRACE(i);
    const Sheet sheet =
        ReadSheet(workbook.Part("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml"));
    EXPECT_EQ(sheet.Text("B1"), "Kraemolder Artikelnummer");
    EXPECT_EQ(sheet.frozenPane, "A2");
    EXPECT_EQ(sheet.filter, "A1:Y" + std::to_string(articles[i].size() + 1));
    EXPECT_EQ(sheet.rows, static_cast<std::int64_t>(articles[i].size() + 1));
    for (std::size_t row = 0; row < articles[i].size(); ++row) {
      EXPECT_EQ(sheet.Text("B" + std::to_string(row + 2)), articles[i][row]);
    }
  }
}

// Split: a workbook per group file name; a group that comes back continues
// its workbook, with the log lines of every run of one group.
TEST_F(WorkbookTest, SplitGivesAWorkbookPerGroupThatAReturningGroupContinues) {
  host_.format.SplittHWG = true;
  std::string file;
  for (const auto& [article, group] :
       std::vector<std::pair<std::string, std::string>>{{"1", "07"}, {"2", "12"}, {"3", "07"}}) {
    file += Record(PD_2012_WIDTH, {{2, article}}, group) + "\r\n";
  }
  const std::string input = AddFile("PL.DAT", file);
  Drop({input});

  const std::string g07 = Path("PL.DAT_07.xlsx");
  const std::string g12 = Path("PL.DAT_12.xlsx");
  const std::vector<std::string> expected = {
      "Schreibe Zeilen in Datei " + g07 + ".", "1 Zeilen in Datei " + g07 + " geschrieben.",
      "Schreibe Zeilen in Datei " + g12 + ".", "1 Zeilen in Datei " + g12 + " geschrieben.",
      "Schreibe Zeilen in Datei " + g07 + ".", "1 Zeilen in Datei " + g07 + " geschrieben.",
  };
  EXPECT_EQ(std::vector<std::string>(host_.log.begin() + 2, host_.log.begin() + 8), expected);
  const Sheet sheet07 = FirstSheet(Workbook("PL.DAT_07.xlsx"));
  EXPECT_EQ(sheet07.Text("B2"), "1");
  EXPECT_EQ(sheet07.Text("B3"), "3");
  EXPECT_EQ(sheet07.rows, 3);
  EXPECT_EQ(FirstSheet(Workbook("PL.DAT_12.xlsx")).Text("B2"), "2");
}

// The records fill the first two fifths of the progress, the library's
// assembly of the workbook the rest, so the window and the status line move
// on while it compresses.
TEST_F(WorkbookTest, ProgressMovesOnWhileTheLibraryAssemblesTheWorkbook) {
  const std::string input = AddFile("PL.DAT", PriceFile(PD_2012_WIDTH, 50000, CRLF));
  std::vector<std::int64_t> seen;
  std::int64_t size = 0;
  host_.onTick = [&](RecordingHost& host) {
    if (host.progress == nullptr || host.progress->fileBytes == 0) return;
    size = host.progress->fileBytes;
    seen.push_back(host.progress->fileBytesDone);
  };
  Drop({input});
  ASSERT_EQ(host_.log.back(), "Job done!");
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), size);
  // Two fifths at the last record, and on from there before the end.
  const std::int64_t records = size * 2 / 5;
  EXPECT_NE(std::find(seen.begin(), seen.end(), records), seen.end());
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                          [&](std::int64_t done) { return done > records && done < size; }));
}

// Esc while the library assembles: the run stops once it is done, and the
// old workbook stays.
TEST_F(WorkbookTest, AStopWhileTheWorkbookIsAssembledKeepsTheOldOne) {
  const std::string input = AddFile("PL.DAT", PriceFile(PD_2012_WIDTH, 50000, CRLF));
  const std::string target = Path("PL.DAT.xlsx");
  WriteFile(target, "old");
  host_.onTick = [](RecordingHost& host) {
    const RunProgress* progress = host.progress;
    if (progress != nullptr && progress->fileBytes > 0 &&
        progress->fileBytesDone > progress->fileBytes * 2 / 5) {
      host.stopRequested = true;
    }
  };
  Drop({input});
  EXPECT_TRUE(host_.stopRequested);
  EXPECT_EQ(host_.entries.back().event, LogEvent::Stopped);
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 2);
}

// Staged as every target: the old workbook stays until the new one is
// whole, a stop keeps it, and nothing else is ever left in the folder.
TEST_F(WorkbookTest, AnOldWorkbookIsReplacedOnlyByAWholeOneAndNothingIsLeftBeside) {
  const std::string input = AddFile("PL.DAT", Record(PD_2012_WIDTH, {{2, "1"}}) + "\r\n" +
                                                  Record(PD_2012_WIDTH, {{2, "2"}}) + "\r\n");
  const std::string target = Path("PL.DAT.xlsx");
  WriteFile(target, "old");
  host_.onTick = [](RecordingHost& host) { host.stopRequested = host.ticks > 2; };
  Drop({input});
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(host_.entries.back().event, LogEvent::Stopped);

  host_.onTick = nullptr;
  host_.stopRequested = false;
  Drop({input});
  EXPECT_EQ(FirstSheet(Workbook("PL.DAT.xlsx")).Text("B3"), "2");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"PL.DAT", "PL.DAT.xlsx"}));
}

#ifdef _WIN32
void SetTempFolder(const fs::path& folder) {
  ::SetEnvironmentVariableW(L"TMP", folder.c_str());
  ::SetEnvironmentVariableW(L"TEMP", folder.c_str());
}
#else
void SetTempFolder(const fs::path& folder) { ::setenv("TMPDIR", folder.c_str(), 1); }
#endif

// The folder for temporary files may hold characters outside the ANSI code
// page (a user name), which the library's own calls cannot take on
// Windows; it gets the folder's short form, and nothing is left in it.
TEST_F(WorkbookTest, AFolderForTemporaryFilesWithAnyNameWorksAndIsLeftEmpty) {
  const std::string input = AddFile("PL.DAT", Record(PD_2012_WIDTH, {{2, "0042"}}) + "\r\n");
  const fs::path temporary = NativePath(dir_ / "Temp J\u00f6rg \u03a9mega");
  fs::create_directory(temporary);
  const fs::path saved = fs::temp_directory_path();
  SetTempFolder(temporary);
#ifdef _WIN32
  // The library's files go there, by a name its narrow calls take.
  const std::string forLibrary = WorkbookTempFolder();
  ASSERT_FALSE(forLibrary.empty());
  EXPECT_TRUE(std::all_of(forLibrary.begin(), forLibrary.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << forLibrary;
  WriteFile(forLibrary + "probe", "x");
  EXPECT_TRUE(fs::exists(temporary / "probe")) << forLibrary;
  fs::remove(temporary / "probe");
#endif
  Drop({input});
  SetTempFolder(saved);
  EXPECT_EQ(host_.log.back(), "Job done!");
  EXPECT_EQ(FirstSheet(Workbook("PL.DAT.xlsx")).Text("B2"), "0042");
  EXPECT_TRUE(fs::is_empty(temporary));
}

// A workbook the library cannot assemble (no room for its temporary files)
// is a problem of the run that leaves the old one.
TEST_F(WorkbookTest, AWorkbookThatCannotBeMadeKeepsTheOldOneAndSaysWhy) {
  const std::string input = AddFile("PL.DAT", Record(PD_2012_WIDTH, {{2, "1"}}) + "\r\n");
  const std::string target = Path("PL.DAT.xlsx");
  WriteFile(target, "old");
  const fs::path saved = fs::temp_directory_path();
  SetTempFolder(dir_.Path() / "missing");
  Drop({input});
  SetTempFolder(saved);
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_TRUE(std::any_of(host_.log.begin(), host_.log.end(), [](const std::string& line) {
    return line.starts_with("Wir haben ein Problem: Im Ordner f\u00fcr tempor\u00e4re Dateien \"");
  })) << host_.log.back();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace kalvoran::testing
