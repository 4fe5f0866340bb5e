// Target files for importers: UTF-8 with or without byte-order mark, fields
// in quotes where they need them, and the warning about fields that would
// shift their columns on import.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cp1252_text.h"
#include "io_buffer_size.h"
#include "record_scan.h"
#include "run_fixture.h"

namespace kalvoran {
namespace {

using testing::ReadFile;
using Fields = std::vector<std::string>;

// A layout as a test builds its records: the width of every column, and
// the bytes that no column takes (PD 2009 only).
struct Layout {
  std::int32_t width;
  std::vector<std::size_t> widths;
  std::string_view header;
  bool trailingSeparator;
  std::size_t description;  // the column with the article description
  std::size_t maker;        // a column that may begin with a quote
};

const Layout kPd2009{PD_2009_WIDTH,
                     {1, 13, 25, 22, 14, 1, 1, 1, 8, 8, 4, 18, 4, 3, 4, 1, 4, 22, 10},
                     PD_2009_HEADER,
                     true,
                     2,
                     3};
const Layout kPd2012{
    PD_2012_WIDTH,
    {1, 25, 22, 4, 5, 30, 30, 30, 14, 14, 10, 1, 10, 14, 14, 1, 1, 3, 7, 13, 25, 8, 8, 4, 1},
    PD_2012_HEADER,
    false,
    7,
    6};

std::string Fit(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Plain ASCII in every column, the group code "07", amounts in cents.
Fields PlainFields(const Layout& layout) {
  Fields fields;
  for (std::size_t i = 0; i < layout.widths.size(); ++i) {
    fields.push_back(Fit("C" + std::to_string(i), layout.widths[i]));
  }
  if (layout.width == PD_2009_WIDTH) {
    fields[8] = "00012345";
    fields[9] = "00009876";
    fields[10] = "1250";
    fields[14] = "07AB";
  } else {
    fields[23] = "07AB";
  }
  return fields;
}

// The record of those column values; the two bytes of PD 2009 that no
// column takes hold a separator, which must neither show nor warn.
std::string RecordOf(const Layout& layout, const Fields& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    record += Fit(fields[i], layout.widths[i]);
    if (layout.width == PD_2009_WIDTH && (i == 17 || i == 18)) record += ';';
  }
  return record;
}

std::string Join(const Layout& layout, const Fields& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    line += fields[i];
    if (i + 1 < fields.size() || layout.trailingSeparator) line += ';';
  }
  return line;
}

// The header lines hold two umlauts, written as UTF-8 here by hand.
std::string Utf8Header(std::string_view header) {
  std::string out;
  for (const char c : header) {
    if (c == '\xFC') {
      out += "\xC3\xBC";
    } else if (c == '\xE4') {
      out += "\xC3\xA4";
    } else {
      out += c;
    }
  }
  return out;
}

enum class Encoding { Ansi, Utf8, Utf8Bom };

class ImporterText : public testing::RunFixture {
 protected:
  void Choose(Encoding encoding, bool quote) {
    host_.format.Kodierung = encoding == Encoding::Utf8      ? TKodierung::Utf8
                             : encoding == Encoding::Utf8Bom ? TKodierung::Utf8Bom
                                                             : TKodierung::Ansi;
    host_.format.FelderQuoten = quote;
  }

  std::string Convert(const std::vector<std::string>& records) {
    const std::string input = AddFile("PREISE.DAT", testing::JoinRecords(records, CRLF));
    Drop({input});
    return ReadFile(input + ".csv");
  }

  // The entry of the warning, if the run logged one.
  const testing::RecordingHost::Entry* Warning() const {
    for (const auto& entry : host_.entries) {
      if (entry.event == LogEvent::SeparatorInField) return &entry;
    }
    return nullptr;
  }
};

// Three records: one with a separator, quotes, an umlaut and the euro sign
// in its description and a quote at the start of another column; one with
// an umlaut only; one in plain ASCII. Each combination of the settings
// against the bytes an importer must get.
TEST_F(ImporterText, EveryCombinationOfLayoutEncodingQuotingAndEuroGivesItsBytes) {
  const std::string description = "BELAG; \"KERAMIK\" f\xFCr 5\x80";
  const std::string maker = "\"GATES\" USA";
  for (const Layout* layout : {&kPd2009, &kPd2012}) {
    const std::size_t descriptionWidth = layout->widths[layout->description];
    const std::size_t makerWidth = layout->widths[layout->maker];
    const std::string descriptionPad(descriptionWidth - description.size(), ' ');
    const std::string makerPad(makerWidth - maker.size(), ' ');
    Fields special = PlainFields(*layout);
    special[layout->description] = description + descriptionPad;
    special[layout->maker] = maker + makerPad;
    Fields umlaut = PlainFields(*layout);
    umlaut[layout->description] = Fit("Bremsbel\xE4ge", descriptionWidth);
    const Fields plain = PlainFields(*layout);
    const std::vector<std::string> records{RecordOf(*layout, special), RecordOf(*layout, umlaut),
                                           RecordOf(*layout, plain)};

    for (const Encoding encoding : {Encoding::Ansi, Encoding::Utf8, Encoding::Utf8Bom}) {
      for (const bool quote : {false, true}) {
        for (const bool euro : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << "width " << layout->width << " encoding " << static_cast<int>(encoding)
                       << " quote " << quote << " euro " << euro);
          Choose(encoding, quote);
          host_.format.Cent2Euro = euro;
          const bool utf8 = encoding != Encoding::Ansi;

          Fields expectedSpecial = special;
          Fields expectedUmlaut = umlaut;
          Fields expectedPlain = plain;
          if (utf8) {
            expectedSpecial[layout->description] =
                "BELAG; \"KERAMIK\" f\u00fcr 5\u20ac" + descriptionPad;
            expectedUmlaut[layout->description] = Fit("Bremsbel\u00e4ge", descriptionWidth + 1);
          }
          if (quote) {
            expectedSpecial[layout->description] =
                (utf8 ? "\"BELAG; \"\"KERAMIK\"\" f\u00fcr 5\u20ac"
                      : "\"BELAG; \"\"KERAMIK\"\" f\xFCr 5\x80") +
                descriptionPad + "\"";
            expectedSpecial[layout->maker] = "\"\"\"GATES\"\" USA" + makerPad + "\"";
          }
          if (euro && layout->width == PD_2009_WIDTH) {
            for (Fields* fields : {&expectedSpecial, &expectedUmlaut, &expectedPlain}) {
              (*fields)[8] = "000123,45";
              (*fields)[9] = "000098,76";
              (*fields)[10] = "12,50";
            }
          }
          const std::string header =
              utf8 ? Utf8Header(layout->header) : std::string(layout->header);
          const std::string expected = (encoding == Encoding::Utf8Bom ? "\xEF\xBB\xBF" : "") +
                                       header + "\r\n" + Join(*layout, expectedSpecial) + "\r\n" +
                                       Join(*layout, expectedUmlaut) + "\r\n" +
                                       Join(*layout, expectedPlain) + "\r\n";

          EXPECT_EQ(Convert(records), expected);
          EXPECT_EQ(Warning() != nullptr, !quote);
          host_.entries.clear();
        }
      }
    }
  }
}

// Windows' own conversion, written out: the 27 characters that Windows-1252
// puts at 0x80..0x9F, the five unassigned bytes as the C1 controls of the
// same value, and Latin-1 from 0xA0 on.
std::string Utf8Of(unsigned byte) {
  static const std::array<const char*, 32> kHigh{
      "\u20ac",   "\xC2\x81", "\u201a", "\u0192", "\u201e", "\u2026",   "\u2020", "\u2021",
      "\u02c6",   "\u2030",   "\u0160", "\u2039", "\u0152", "\xC2\x8D", "\u017d", "\xC2\x8F",
      "\xC2\x90", "\u2018",   "\u2019", "\u201c", "\u201d", "\u2022",   "\u2013", "\u2014",
      "\u02dc",   "\u2122",   "\u0161", "\u203a", "\u0153", "\xC2\x9D", "\u017e", "\u0178"};
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  if (byte < 0xA0) return kHigh[byte - 0x80];
  return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

// Every byte in every place of a description, next to every other byte,
// and once alone in an ASCII column: record i holds the bytes i, i+1, ...
TEST_F(ImporterText, Utf8WritesEveryByteAsItsWindows1252Character) {
  std::vector<std::string> records;
  std::string expectedLines;
  for (unsigned i = 0; i < 256; ++i) {
    Fields fields = PlainFields(kPd2012);
    Fields expected = fields;
    fields[7].clear();
    expected[7].clear();
    for (unsigned k = 0; k < 30; ++k) {
      fields[7] += static_cast<char>((i + k) % 256);
      expected[7] += Utf8Of((i + k) % 256);
    }
    fields[1][12] = static_cast<char>(i);
    expected[1] = fields[1].substr(0, 12) + Utf8Of(i) + fields[1].substr(13);
    records.push_back(RecordOf(kPd2012, fields));
    expectedLines += Join(kPd2012, expected) + "\r\n";
  }
  for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf8Bom}) {
    Choose(encoding, false);
    EXPECT_EQ(Convert(records), (encoding == Encoding::Utf8Bom ? "\xEF\xBB\xBF" : "") +
                                    Utf8Header(PD_2012_HEADER) + "\r\n" + expectedLines);
  }
}

// The decimal comma goes before the last two characters, also where they
// or the ones before them become two bytes each; the comma is no reason to
// quote.
TEST_F(ImporterText, RecodedAmountsKeepTheirCommaBeforeTheLastTwoCharacters) {
  Fields fields = PlainFields(kPd2009);
  fields[8] =
      "00012\xE4\xFC"
      "5";
  fields[9] = "0000987\x80";
  fields[10] =
      "\xB0"
      "12\xFF";
  Fields expected = fields;
  expected[8] =
      "00012\u00e4,\u00fc"
      "5";
  expected[9] = "000098,7\u20ac";
  expected[10] = "\u00b01,2\u00ff";
  host_.format.Cent2Euro = true;
  for (const bool quote : {false, true}) {
    Choose(Encoding::Utf8, quote);
    const std::string record = RecordOf(kPd2009, fields);
    EXPECT_EQ(Convert({record, record}), Utf8Header(PD_2009_HEADER) + "\r\n" +
                                             Join(kPd2009, expected) + "\r\n" +
                                             Join(kPd2009, expected) + "\r\n");
  }
}

// Every group file begins with the mark and the header, as the one target
// file does.
TEST_F(ImporterText, EveryGroupFileBeginsWithTheMark) {
  host_.format.SplittHWG = true;
  Choose(Encoding::Utf8Bom, true);
  const std::string input =
      AddFile("PL.DAT", testing::JoinRecords({testing::PriceRecord(PD_2012_WIDTH, 0, "07"),
                                              testing::PriceRecord(PD_2012_WIDTH, 1, "12")},
                                             CRLF));
  Drop({input});
  for (const char* group : {"07", "12"}) {
    const std::string start = "\xEF\xBB\xBF" + Utf8Header(PD_2012_HEADER) + "\r\n";
    EXPECT_EQ(ReadFile(input + "_" + group + ".csv").substr(0, start.size()), start);
  }
}

// A reader as importers have it (RFC 4180 with ";"): quoted fields may hold
// the separator, line breaks and doubled quotes.
std::vector<Fields> ReadCsv(std::string_view text) {
  std::vector<Fields> rows(1, Fields(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    std::string& field = rows.back().back();
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ';') {
      rows.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.emplace_back(1);
      ++i;
    } else {
      field += c;
    }
  }
  if (rows.back() == Fields(1)) rows.pop_back();
  return rows;
}

TEST_F(ImporterText, QuotedLinesReadBackAsTheRecordsHoldThem) {
  const std::vector<std::string> awkward{"A;B",  "\"GATES\" USA",  "USA \"GATES\"", "\"",
                                         ";;;",  "zwei\r\nZeilen", "nur\rCR",       "nur\nLF",
                                         "\"\"", "f\xFCr"};
  for (const Layout* layout : {&kPd2009, &kPd2012}) {
    for (const Encoding encoding : {Encoding::Ansi, Encoding::Utf8}) {
      SCOPED_TRACE(::testing::Message() << layout->width << " " << static_cast<int>(encoding));
      Choose(encoding, true);
      std::vector<std::string> records;
      std::vector<Fields> expected{Fields(1)};
      for (const char c : layout->header) {
        if (c == ';') {
          expected[0].emplace_back();
        } else {
          expected[0].back() += c;
        }
      }
      if (encoding != Encoding::Ansi) {
        for (std::string& name : expected[0]) name = Utf8Header(name);
      }
      // Each awkward value in turn in every column wide enough for it.
      for (const std::string& value : awkward) {
        Fields fields = PlainFields(*layout);
        for (std::size_t i = 0; i < fields.size(); ++i) {
          if (layout->widths[i] >= value.size() &&
              i != (layout->width == PD_2009_WIDTH ? 14 : 23)) {
            fields[i] = Fit(value, layout->widths[i]);
          }
        }
        records.push_back(RecordOf(*layout, fields));
        Fields read = fields;
        if (encoding != Encoding::Ansi) {
          for (std::string& field : read) field = testing::Cp1252ToUtf8(field);
        }
        if (layout->trailingSeparator) read.emplace_back();  // after the last ";"
        expected.push_back(read);
      }
      EXPECT_EQ(ReadCsv(Convert(records)), expected);
    }
  }
}

TEST(ShapedLine, RecordCutShortKeepsEverySeparatorAndIsShaped) {
  std::string line(MAX_SHAPED_LINE_LENGTH, '\0');
  const std::string_view cut("1\xFC;", 3);
  line.resize(PlaceShapedLine({true, true}, false, PD_2012_WIDTH, cut, line.data()));
  EXPECT_EQ(line, "1;\"\u00fc;\"" + std::string(23, ';'));
  line.resize(MAX_SHAPED_LINE_LENGTH);
  line.resize(PlaceShapedLine({false, true}, true, PD_2009_WIDTH, "1", line.data()));
  EXPECT_EQ(line, "1;" + std::string(7, ';') + ",;,;,;" + std::string(8, ';'));
}

TEST_F(ImporterText, WarningNamesFileCountFirstRecordAndColumn) {
  Fields semicolon = PlainFields(kPd2012);
  semicolon[7] = Fit("BREMSBELAG VA; KERAMIK", 30);
  Fields leadingQuote = PlainFields(kPd2012);
  leadingQuote[1] = Fit("\"GATES\" USA", 25);
  Fields innerQuote = PlainFields(kPd2012);  // read back as it stands: no reason
  innerQuote[1] = Fit("USA \"GATES\"", 25);
  Fields lastColumns = PlainFields(kPd2012);
  lastColumns[23] = "07;A";
  const std::string clean = RecordOf(kPd2012, PlainFields(kPd2012));
  struct Case {
    std::vector<std::string> records;
    std::int64_t count;  // 0: no warning
    std::int64_t first;
    std::string column;
  };
  const std::vector<Case> cases{
      {{clean, RecordOf(kPd2012, innerQuote), clean}, 0, 0, ""},
      {{clean, clean, RecordOf(kPd2012, semicolon), clean, RecordOf(kPd2012, leadingQuote)},
       2,
       3,
       "Kraemolder Artikelbezeichnung"},
      {{RecordOf(kPd2012, leadingQuote)}, 1, 1, "Kraemolder Artikelnummer"},
      {{clean, RecordOf(kPd2012, lastColumns)}, 1, 2, "Kr\u00e4molder Warengruppe"},
      // The two bytes that no column of PD 2009 takes hold a ";" here.
      {{RecordOf(kPd2009, PlainFields(kPd2009)), RecordOf(kPd2009, PlainFields(kPd2009))},
       0,
       0,
       ""},
  };
  for (const Case& c : cases) {
    for (const Encoding encoding : {Encoding::Ansi, Encoding::Utf8}) {
      SCOPED_TRACE(::testing::Message() << c.column << " " << static_cast<int>(encoding));
      Choose(encoding, false);
      host_.log.clear();
      host_.entries.clear();
      const std::string input = AddFile("PREISE.DAT", testing::JoinRecords(c.records, CRLF));
      const RunOutcome outcome = RunOn(host_, std::vector<std::string>{input});

      // The file is whole, as its layout says.
      ASSERT_EQ(outcome.paths.size(), 1u);
      EXPECT_EQ(outcome.paths[0].outcome, PathOutcome::ConvertedWhole);
      EXPECT_EQ(outcome.paths[0].separatorInField, c.count > 0);
      const testing::RecordingHost::Entry* warning = Warning();
      if (c.count == 0) {
        EXPECT_EQ(warning, nullptr);
        continue;
      }
      ASSERT_NE(warning, nullptr);
      EXPECT_EQ(warning->input, input);
      EXPECT_EQ(warning->records, c.count);
      EXPECT_EQ(warning->record, c.first);
      EXPECT_EQ(warning->column, c.column);
      // Right after the count line.
      const auto at = std::find_if(host_.log.begin(), host_.log.end(), [](const std::string& line) {
        return line.find("Semikolon") != std::string::npos;
      });
      ASSERT_NE(at, host_.log.end());
      EXPECT_NE((at - 1)->find(" geschrieben."), std::string::npos);
      EXPECT_EQ(*(at + 1), "Datei \"" + input + "\" konvertiert.");
      EXPECT_NE(at->find("\"" + input + "\""), std::string::npos);
      EXPECT_NE(at->find(std::to_string(c.count) + " Datens"), std::string::npos);
      EXPECT_NE(at->find("Spalte \"" + c.column + "\""), std::string::npos);
    }
  }
}

TEST_F(ImporterText, WarningReadsAsTheUserSeesIt) {
  Fields fields = PlainFields(kPd2012);
  fields[7] = Fit("BREMSBELAG VA; KERAMIK", 30);
  const std::string record = RecordOf(kPd2012, fields);
  const std::string clean = RecordOf(kPd2012, PlainFields(kPd2012));
  const std::string input = AddFile("PREISE.DAT", testing::JoinRecords({clean, record}, CRLF));
  Drop({input});
  EXPECT_EQ(
      host_.log[4],
      "Datei \"" + input +
          "\": 1 Datensatz enth\u00e4lt ein Semikolon oder Anf\u00fchrungszeichen in einem Feld "
          "(zuerst Datensatz 2, Spalte \"Kraemolder Artikelbezeichnung\"); beim Import "
          "verschieben sich seine Spalten. Abhilfe: Zielformat \u203a Felder \u203a Felder "
          "in Anf\u00fchrungszeichen, wo n\u00f6tig (kalvoran-run: --quote).");
}

TEST_F(ImporterText, QuotingLeavesNothingToWarnAbout) {
  Fields fields = PlainFields(kPd2012);
  fields[7] = Fit("BREMSBELAG VA; KERAMIK", 30);
  fields[1] = Fit("\"GATES\"", 25);
  for (const Encoding encoding : {Encoding::Ansi, Encoding::Utf8Bom}) {
    Choose(encoding, true);
    host_.entries.clear();
    Convert({RecordOf(kPd2012, fields)});
    EXPECT_EQ(Warning(), nullptr);
  }
}

// Every scan this processor runs finds what the byte-by-byte one finds:
// records of both widths with a few bytes that matter in every place, the
// last bytes (which the wide scans read twice) included.
TEST(RecordScanTest, EveryScanOfThisProcessorFindsWhatTheBytesHold) {
  const std::string special("\x80\xE4\xFF;\"\r\n\t", 8);
  for (const std::int32_t width : {PD_2009_WIDTH, PD_2012_WIDTH}) {
    const std::span<const RecordScan> scans = RecordScansOfThisProcessor(width);
    ASSERT_FALSE(scans.empty());
    EXPECT_EQ(RecordScanOfThisProcessor(width), &scans.back());
    for (std::size_t at = 0; at < static_cast<std::size_t>(width); ++at) {
      for (const char c : special) {
        std::string record(width, 'A');
        const std::size_t umlaut = (at * 7 + 3) % width;
        if (umlaut != at) record[umlaut] = '\xFC';
        record[at] = c;
        const unsigned plain = scans[0].plain(record.data());
        RecordBits high;
        const unsigned shaped = scans[0].shaped(record.data(), high);
        for (const RecordScan& scan : scans.subspan(1)) {
          RecordBits scanHigh;
          EXPECT_EQ(scan.plain(record.data()), plain) << width << " " << at;
          EXPECT_EQ(scan.shaped(record.data(), scanHigh), shaped) << width << " " << at;
          EXPECT_TRUE(std::equal(high, high + MAX_HIGH_WORDS, scanHigh)) << width << " " << at;
        }
        RecordBits quote;
        FindQuotedBytes(record.data(), width, quote);
        const bool split = c == ';' || c == '"';
        const bool quoted = split || c == '\r' || c == '\n';
        EXPECT_EQ(plain != 0, split) << width << " " << at;
        EXPECT_EQ((shaped & RECORD_SPLIT_BYTES) != 0, quoted) << width << " " << at;
        EXPECT_EQ((high[at / 64] >> (at % 64) & 1) != 0, static_cast<unsigned char>(c) >= 0x80)
            << width << " " << at;
        EXPECT_EQ((quote[at / 64] >> (at % 64) & 1) != 0, quoted) << width << " " << at;
      }
    }
  }
}

// A block of the input is looked at once for ";" and quotes: a special
// byte at every place of blocks of every length up to a few of the wide
// loads, and none.
TEST(RecordScanTest, BlockLookFindsEverySplitByte) {
  for (std::size_t size = 0; size <= 300; ++size) {
    std::string block(size, 'A');
    if (size > 0) block[size / 2] = '\xBB';  // ";" with the high bit: not one
    EXPECT_FALSE(HoldsSplitBytes(block.data(), block.size())) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (const char c : {';', '"'}) {
        std::string marked = block;
        marked[at] = c;
        EXPECT_TRUE(HoldsSplitBytes(marked.data(), marked.size())) << size << " " << at;
      }
    }
  }
}

// Files of several blocks, whose blocks the reading thread looks at in
// advance: a record to warn about is found wherever it stands, in the
// first block (read before the thread starts), deep in a later one, and
// across the seam of two blocks with its ";" on either side.
TEST_F(ImporterText, WarningFindsRecordsInEveryBlockOfALargeFile) {
  const std::size_t recordLength = PD_2012_WIDTH + 2;
  // The record that holds seam n, and its fields with a ";" before or
  // after that seam.
  const auto seamRecord = [&](std::size_t n) { return n * IO_BUFFER_SIZE / recordLength; };
  const auto markedAtSeam = [&](std::size_t n, bool after) {
    const std::size_t seamAt = n * IO_BUFFER_SIZE - seamRecord(n) * recordLength;
    std::size_t column = 0;
    for (std::size_t offset = 0; offset + kPd2012.widths[column] <= seamAt; ++column) {
      offset += kPd2012.widths[column];
    }
    // column holds the seam (or starts at it); the ";" goes one before or after.
    column = after ? column + 1 : column - 1;
    Fields fields = PlainFields(kPd2012);
    fields[column] = Fit(";", kPd2012.widths[column]);
    return std::pair{seamRecord(n), fields};
  };
  Fields leadingQuote = PlainFields(kPd2012);
  leadingQuote[1] = Fit("\"GATES\" USA", 25);
  const std::string clean = RecordOf(kPd2012, PlainFields(kPd2012));
  const std::size_t records = seamRecord(3) + 10;
  const auto first = [&](std::size_t n) { return static_cast<std::int64_t>(seamRecord(n)) + 1; };
  struct Case {
    std::string name;
    std::vector<std::pair<std::size_t, Fields>> marked;  // record index, fields
    std::int64_t count;
    std::int64_t first;  // counted from 1
  };
  const std::vector<Case> cases{
      {"none", {}, 0, 0},
      {"first seam, before", {markedAtSeam(1, false)}, 1, first(1)},
      {"first seam, after", {markedAtSeam(1, true)}, 1, first(1)},
      {"second seam, before", {markedAtSeam(2, false)}, 1, first(2)},
      {"second seam, after", {markedAtSeam(2, true)}, 1, first(2)},
      {"later blocks",
       {{seamRecord(1) + 700, leadingQuote}, markedAtSeam(3, true), {records - 1, leadingQuote}},
       3,
       first(1) + 700},
      {"first block", {{5, leadingQuote}}, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines(records, clean);
    for (const auto& [index, fields] : c.marked) lines[index] = RecordOf(kPd2012, fields);
    Choose(Encoding::Ansi, false);
    host_.entries.clear();
    const std::string input = AddFile("GROSS.DAT", testing::JoinRecords(lines, CRLF));
    const RunOutcome outcome = RunOn(host_, std::vector<std::string>{input});
    ASSERT_EQ(outcome.paths.size(), 1u);
    EXPECT_EQ(outcome.paths[0].outcome, PathOutcome::ConvertedWhole);
    const testing::RecordingHost::Entry* warning = Warning();
    if (c.count == 0) {
      EXPECT_EQ(warning, nullptr);
      continue;
    }
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->records, c.count);
    EXPECT_EQ(warning->record, c.first);
  }
}

// The shaped line of a complete record, placed in one pass from the scan's
// bits, is the line the field-by-field path makes: for both layouts, every
// shape and the decimal comma, with a byte that needs shaping at every
// place, alone and next to another one further on (so that the fields
// between the first and the last shaped one vary too).
TEST(RecordScanTest, ShapedRecordsAreTheLinesOfTheFieldByFieldPath) {
  const std::string special("\x80\xE4\x81\x9F;\"\r\n", 8);
  for (const std::int32_t width : {PD_2009_WIDTH, PD_2012_WIDTH}) {
    const RecordScan& scan = *RecordScanOfThisProcessor(width);
    for (const bool euro : {false, true}) {
      for (const LineShape shape :
           {LineShape{true, false}, LineShape{false, true}, LineShape{true, true}}) {
        const CompleteRecordLayout layout = CompleteRecordLayoutOf(euro, width, shape);
        for (std::size_t at = 0; at < static_cast<std::size_t>(width); ++at) {
          for (std::size_t i = 0; i < special.size(); ++i) {
            std::string record(width + 2, '7');
            record[width] = '\r';
            record[width + 1] = '\n';
            record[at] = special[i];
            const std::size_t other = at + 1 + (at * 13) % (width - at);
            if (other < static_cast<std::size_t>(width)) record[other] = special[(i + 3) % 8];
            const std::string_view complete(record.data(), width);
            std::string expected(MAX_SHAPED_LINE_LENGTH, '\0');
            expected.resize(PlaceShapedLine(shape, euro, width, complete, expected.data()));
            RecordBits high;
            RecordBits quote;
            const unsigned marks = scan.shaped(record.data(), high);
            FindQuotedBytes(record.data(), width, quote);
            std::string line(MAX_SHAPED_LINE_LENGTH, '\0');
            line.resize(layout.placeShaped(record.data(), line.data(), high,
                                           (marks & RECORD_SPLIT_BYTES) != 0 ? quote : nullptr));
            EXPECT_EQ(line, expected) << width << " " << euro << " " << shape.utf8 << shape.quote
                                      << " " << at << " " << other;
            // The warning's look at the same record, from the bits of its bytes.
            std::optional<std::size_t> split;
            for (std::size_t column = 0; column < RecordFieldsOf(width).size() && !split;
                 ++column) {
              const RecordField& field = RecordFieldsOf(width)[column];
              const std::string_view value = complete.substr(field.start - 1, field.length);
              if (value.front() == '"' || value.find(';') != std::string_view::npos) split = column;
            }
            EXPECT_EQ(ColumnSplitOnImport(width, complete), split) << width << " " << at;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kalvoran
