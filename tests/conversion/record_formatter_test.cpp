/*
 * Checks how fixed-width price records become lines separated by semicolons, and how the
 * two-character group code is handed back beside the line. Two lists of field values feed both
 * sides of the comparison: glued together they form the record that goes in, joined with
 * semicolons they form the line that must come out. The record tests go through Format, which
 * calls FormatDataline on its own copies of the two outputs, and the last test holds that result
 * against the in-place function of a CompleteRecordLayout. The offsets and lengths written as
 * numbers follow from the field widths, so changing a field's width shifts them.
 */
#include "record_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kalvoran {
namespace {

// {"a", "b"} gives "a;b", or "a;b;" with trailingSeparator. Comparing i + 1 with the size avoids
// size() - 1, and an empty list gives an empty line in both modes.
std::string Join(const std::vector<std::string>& fields, bool trailingSeparator) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    line += fields[i];
    if (i + 1 < fields.size() || trailingSeparator) line += ';';
  }
  return line;
}

// Adds nothing between the pieces, so the padding inside each field value alone decides where the
// next column starts.
std::string Concat(const std::vector<std::string>& pieces) {
  std::string all;
  for (const auto& piece : pieces) all += piece;
  return all;
}

long Separators(const std::string& line) { return std::count(line.begin(), line.end(), ';'); }

// Field values of one PD 2009 record, each of its column's width.
const std::vector<std::string> kPd2009Fields{"1",
                                             "0000000000013",
                                             "Bremsscheibe vorne links ",
                                             "4711-0815-AB          ",
                                             "frei-14-Zeiche",
                                             "A",
                                             "S",
                                             "N",
                                             "00012345",
                                             "00009876",
                                             "1250",
                                             "frei-18-Zeichen-xx",
                                             "f-04",
                                             "f03",
                                             "07AB",
                                             "J",
                                             "0123",
                                             "TD-0000000000000000001",
                                             "SER0000042"};

std::string Pd2009Record() {
  // The last field is held back because a filler character has to stand before it. The 18 fields
  // copied here take 154 characters, which puts "#" at offset 154 and the ten characters of the
  // last field at 155 to 164.
  std::vector<std::string> pieces(kPd2009Fields.begin(), kPd2009Fields.end() - 1);
  pieces.push_back("#");  // position 155, not copied
  pieces.push_back(kPd2009Fields.back());
  pieces.push_back("$");  // position 166, not copied
  return Concat(pieces);
}

// The 25 values add up to 295 characters, trailing blanks included. "12AB" begins at offset 290,
// and its first two characters are the group code the tests expect.
const std::vector<std::string> kPd2012Fields{"1",
                                             "KR-ARTIKEL-00000000000001",
                                             "TECDOC-000000000000001",
                                             "0123",
                                             "00042",
                                             "Bremsscheibe                  ",
                                             "ATE                           ",
                                             "Bremsscheibe vorne links      ",
                                             "00000000012345",
                                             "00000000009876",
                                             "STK       ",
                                             "F",
                                             "1         ",
                                             "00000000009876",
                                             "00000000000150",
                                             "A",
                                             "B",
                                             "980",
                                             "RES0001",
                                             "4006633012345",
                                             "LIEF-ART-000000000000001 ",
                                             "00000010",
                                             "00000480",
                                             "12AB",
                                             "N"};

std::string Pd2012Record() { return Concat(kPd2012Fields); }

struct Outcome {
  std::int32_t result;
  std::string hwg;
  std::string out;
};

// The outputs are taken by value and returned after the call, so a caller can preset them and see
// whether FormatDataline replaced them or left them as they were.
Outcome Format(bool cent2Euro, std::int32_t width, std::string_view record, std::string hwg = "",
               std::string out = "") {
  const std::int32_t result = FormatDataline(cent2Euro, width, record, hwg, out);
  return {result, hwg, out};
}

// The 18 and 24 separators stand for 19 and 25 column names without a trailing semicolon. A PD
// 2009 data line has one separator more than its header, because it ends with one.
TEST(RecordFormatter, HeaderLinesHaveTheirColumnsAndSingleByteUmlauts) {
  EXPECT_EQ(PD_2009_HEADER.size(), 227u);
  EXPECT_EQ(PD_2012_HEADER.size(), 530u);
  EXPECT_EQ(Separators(std::string(PD_2009_HEADER)), 18);
  EXPECT_EQ(Separators(std::string(PD_2012_HEADER)), 24);
  // The literal is broken after \xFC because a hex escape takes in every hex digit that follows,
  // and the "c" of "ck" is one.
  EXPECT_NE(PD_2012_HEADER.find("Kartonst\xFC"
                                "ck;Palettenst\xFC"
                                "ck;Kr\xE4"
                                "molder Warengruppe"),
            std::string_view::npos);
}

// Every column is copied between separators: PD 2009 skips positions 155
// and 166 and ends with one, and turns cents into euros in its three amounts
// when asked; PD 2012 has no trailing separator and no amounts to turn.
TEST(RecordFormatter, EachLayoutCopiesEveryColumnAndTurnsOnlyPd2009CentsIntoEuros) {
  // Entries 8 to 10 are the three amounts. Each grows by one comma and keeps its leading zeros:
  // "00012345" becomes "000123,45".
  std::vector<std::string> pd2009Euros = kPd2009Fields;
  pd2009Euros[8] = "000123,45";
  pd2009Euros[9] = "000098,76";
  pd2009Euros[10] = "12,50";
  struct Case {
    const char* what;
    bool cent2Euro;
    std::int32_t width;
    std::string record;
    std::size_t recordLength;
    const char* lineEnd;
    std::string line;
    std::size_t lineLength;
    long separators;
    std::string hwg;
  };
  // The PD 2009 line has 164 copied characters and 19 separators, 183 in all, and three commas
  // make it 186. The PD 2012 line has 295 characters and 24 separators, 319 in all.
  const std::vector<Case> cases{
      {"PD 2009", false, PD_2009_WIDTH, Pd2009Record(), 166, "\r\n", Join(kPd2009Fields, true), 183,
       19, "07"},
      {"PD 2009 in euros", true, PD_2009_WIDTH, Pd2009Record(), 166, "", Join(pd2009Euros, true),
       186, 19, "07"},
      {"PD 2012", false, PD_2012_WIDTH, Pd2012Record(), 295, "\n", Join(kPd2012Fields, false), 319,
       24, "12"},
      {"PD 2012 with cent2Euro", true, PD_2012_WIDTH, Pd2012Record(), 295, "\n",
       Join(kPd2012Fields, false), 319, 24, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Checks the test's own record first: a field value of the wrong length would shift all
    // columns after it and make the later mismatches hard to read.
    ASSERT_EQ(c.record.size(), c.recordLength);

    const Outcome outcome = Format(c.cent2Euro, c.width, c.record + c.lineEnd);

    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.out, c.line);
    EXPECT_EQ(outcome.out.size(), c.lineLength);
    EXPECT_EQ(Separators(outcome.out), c.separators);
    EXPECT_EQ(outcome.hwg, c.hwg);
  }
}

// The width passed is the length of the bare record, so each tail lies wholly behind it. The
// semicolons in "XYZ;;;" would also upset the separator count if they were copied.
TEST(RecordFormatter, LineEndAndCharactersPastTheWidthNeverReachTheLine) {
  for (const std::string& record : {Pd2009Record(), Pd2012Record()}) {
    const auto width = static_cast<std::int32_t>(record.size());
    const std::string bare = Format(false, width, record).out;
    for (const char* tail : {"\r\n", "\n\r", "\n", "\r", "XYZ;;;"}) {
      EXPECT_EQ(Format(false, width, record + tail).out, bare) << width << " " << tail;
    }
  }
}

TEST(RecordFormatter, UnknownWidthsLeaveBothOutputsUntouched) {
  // Takes the neighbours of the two valid widths 166 and 295 as well as zero and a negative
  // number, so a width must match exactly and not just be large enough.
  for (const std::int32_t width : {0, 165, 167, 294, 296, -1}) {
    const Outcome outcome = Format(false, width, Pd2012Record(), "old", "old line");
    EXPECT_EQ(outcome.result, 1) << width;
    EXPECT_EQ(outcome.hwg, "old") << width;
    EXPECT_EQ(outcome.out, "old line") << width;
  }
}

// The preset line of 1000 characters is longer than the 319 of the new one, so both appending and
// overwriting without shortening would show.
TEST(RecordFormatter, ReplacesTheLineOfAnEarlierCall) {
  const Outcome outcome =
      Format(false, PD_2012_WIDTH, Pd2012Record(), "xx", std::string(1000, 'z'));
  EXPECT_EQ(outcome.out, Join(kPd2012Fields, false));
}

TEST(RecordFormatter, SemicolonInsideAFieldIsCopiedUnchanged) {
  std::string record = Pd2012Record();
  // Offset 10 lies in the second column, which fills offsets 1 to 25 of the record. In the line
  // that column starts at 2, behind "1;", and the extra semicolon raises the count from 24 to 25.
  record[10] = ';';
  const Outcome outcome = Format(false, PD_2012_WIDTH, record);
  EXPECT_EQ(Separators(outcome.out), 25);
  EXPECT_EQ(outcome.out.substr(2, 25), record.substr(1, 25));
}

struct ShortRecordCase {
  std::int32_t width;
  std::size_t length;
  bool cent2Euro;
  std::string hwg;
  std::string expectedEnd;  // of the output line
};

TEST(RecordFormatter, ShortRecordsKeepEverySeparator) {
  const std::string pd2009 = Pd2009Record();
  const std::string pd2012 = Pd2012Record();
  // A cut column keeps what is left of it, and a column past the end becomes empty. In euros an
  // empty amount still gets its comma. With 79 characters the first amount, at offset 78, is just
  // "0" and becomes ",0". Lengths 124 and 125 cut the group code column at 123 after one and two
  // characters, so the code is "0" and "07".
  const std::vector<ShortRecordCase> cases{
      {PD_2009_WIDTH, 0, false, "", ";;;;;;;;;;;;;;;;;;;"},
      {PD_2009_WIDTH, 0, true, "", std::string(8, ';') + ",;,;,;" + std::string(8, ';')},
      {PD_2009_WIDTH, 79, true, "", ";N;,0;,;,;" + std::string(8, ';')},
      {PD_2009_WIDTH, 124, false, "0", ";f03;0;;;;;"},
      {PD_2009_WIDTH, 125, false, "07", ";f03;07;;;;;"},
      {PD_2012_WIDTH, 0, false, "", std::string(24, ';')},
      {PD_2012_WIDTH, 291, false, "1", ";1;"},
  };
  for (const auto& c : cases) {
    const std::string& full = c.width == PD_2009_WIDTH ? pd2009 : pd2012;
    const Outcome outcome = Format(c.cent2Euro, c.width, full.substr(0, c.length));
    SCOPED_TRACE(std::to_string(c.width) + "/" + std::to_string(c.length));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(Separators(outcome.out), c.width == PD_2009_WIDTH ? 19 : 24);
    EXPECT_EQ(outcome.hwg, c.hwg);
    EXPECT_TRUE(outcome.out.ends_with(c.expectedEnd)) << outcome.out;
  }
}

// The comma is placed by position without reading the amount as a number, so a minus sign and even
// eight blanks pass through unchanged around it.
TEST(RecordFormatter, DecimalCommaGoesBeforeTheLastTwoCharactersOnly) {
  struct Case {
    std::string amount;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"00012345", "000123,45"}, {"-0000123", "-00001,23"}, {"        ", "      ,  "}}) {
    std::string record = Pd2009Record();
    // The first amount fills offsets 78 to 85. Each replacement has eight characters too, so the
    // columns behind it stay in place.
    record.replace(78, 8, c.amount);
    const Outcome outcome = Format(true, PD_2009_WIDTH, record);
    EXPECT_NE(outcome.out.find(";N;" + c.expected + ";"), std::string::npos) << outcome.out;
  }
}

TEST(RecordFormatter, InPlaceFormattingGivesTheSameLineAsTheGeneralPath) {
  struct Case {
    std::int32_t width;
    std::string record;
    bool cent2Euro;
  };
  const std::vector<Case> cases{
      {PD_2009_WIDTH, Pd2009Record() + "\r\n", false},
      {PD_2009_WIDTH, Pd2009Record(), true},
      {PD_2012_WIDTH, Pd2012Record() + "\n", true},
      {PD_2012_WIDTH, Pd2012Record(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "/" + std::to_string(c.record.size()));
    const CompleteRecordLayout layout = CompleteRecordLayoutOf(c.cent2Euro, c.width);
    ASSERT_NE(layout.place, nullptr);
    ASSERT_EQ(layout.width, static_cast<std::size_t>(c.width));
    // The '?' filling makes a returned length that is too large visible, since unwritten
    // characters would then enter the comparison.
    std::string line(MAX_LINE_LENGTH, '?');
    // No length goes in with either pointer, so the record must have its full width and the buffer
    // room for the whole line. Shortened records are tested through Format instead.
    const std::size_t length = layout.place(c.record.data(), line.data());
    const Outcome outcome = Format(c.cent2Euro, c.width, c.record);
    EXPECT_EQ(line.substr(0, length), outcome.out);
    EXPECT_EQ(c.record.substr(layout.groupCodeOffset, GROUP_CODE_LENGTH), outcome.hwg);
  }
  // An unknown width is reported by a null place, which a caller has to test before calling it.
  EXPECT_EQ(CompleteRecordLayoutOf(false, 296).place, nullptr);
}

}  // namespace
}  // namespace kalvoran
