// The probe and FormatDataline on arbitrary bytes, widths and settings.
//
// Properties checked:
//   probe   short input           fewer than 297 bytes <=> rejected as no price file
//   probe   decision              PD 2009 <=> byte 167 is CR or LF; else PD 2012 <=> byte 296
//                                 is; the line end is the bytes found there, two only for CR LF
//                                 or LF CR; the header belongs to the layout
//   probe   first record only     bytes after the first 297 change nothing
//   format  unknown width         result 1, sHWG and sOut untouched
//   format  group code            sHWG is the record's two bytes at the group position
//   format  past the width        the line end and anything after the width never reach sOut
//   format  separators            a complete record gives the layout's ";" count plus the ";"
//                                 inside its copied fields, and the layout's fixed length
//   format  cents to euros        PD 2009 gets exactly three commas in fields 9-11; PD 2012
//                                 ignores the setting
//   format  short records agree   a record one position short takes the path for cut records
//                                 and gives the same line, less the last field in PD 2012 (PD
//                                 2009 does not copy its last position)
//   shape   one pass agrees       a complete record's shaped line placed from every scan's bits
//                                 is the field-by-field one, for every shape; the warning's
//                                 column from the bits is the one a look at each field finds
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout_facts.h"
#include "price_file_probe.h"
#include "record_formatter.h"
#include "record_scan.h"

namespace {

using namespace kalvoran;
using namespace kalvoran::fuzzing;

#define REQUIRE(condition) Require(condition, #condition, __LINE__)

void Require(bool holds, const char* property, int line) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s (line %d)\n", property, line);
  std::abort();
}

bool IsLineEndByte(std::string_view bytes, std::size_t offset) {
  return offset < bytes.size() && (bytes[offset] == '\r' || bytes[offset] == '\n');
}

void CheckProbe(std::string_view bytes) {
  const ProbeResult result = ProbePriceFile(bytes);
  REQUIRE((bytes.size() < PROBE_LENGTH) == (result.outcome == ProbeOutcome::ShortFile));
  if (bytes.size() < PROBE_LENGTH) return;

  const ProbeResult firstOnly = ProbePriceFile(bytes.substr(0, PROBE_LENGTH));
  REQUIRE(firstOnly.outcome == result.outcome && firstOnly.sZeilenEnde == result.sZeilenEnde);

  std::int32_t width = 0;
  if (IsLineEndByte(bytes, PD_2009_WIDTH)) {
    width = PD_2009_WIDTH;
  } else if (IsLineEndByte(bytes, PD_2012_WIDTH)) {
    width = PD_2012_WIDTH;
  }
  if (width == 0) {
    REQUIRE(result.outcome == ProbeOutcome::NoLineEnd);
    return;
  }
  REQUIRE(result.outcome == (width == PD_2009_WIDTH ? ProbeOutcome::PD2009 : ProbeOutcome::PD2012));
  REQUIRE(result.DateiFormatLaenge == width);
  REQUIRE(result.FormatString() == (width == PD_2009_WIDTH ? PD_2009_HEADER : PD_2012_HEADER));
  const std::string_view pair = bytes.substr(static_cast<std::size_t>(width), 2);
  const bool twoBytes = pair == "\r\n" || pair == "\n\r";
  REQUIRE(result.sZeilenEnde == pair.substr(0, twoBytes ? 2 : 1));
  REQUIRE(result.ZeilenEndeLaenge() == static_cast<std::int32_t>(result.sZeilenEnde.size()));
}

// A complete record through the one-pass placing of every scan this
// processor has, against the field-by-field path.
void CheckShapes(bool Cent2Euro, std::int32_t width, std::string_view record) {
  const std::string_view complete = record.substr(0, static_cast<std::size_t>(width));
  for (const RecordScan& scan : RecordScansOfThisProcessor(width)) {
    RecordBits high;
    RecordBits quoted;
    const unsigned marks = scan.shaped(record.data(), high);
    FindQuotedBytes(record.data(), complete.size(), quoted);
    for (const LineShape shape :
         {LineShape{true, false}, LineShape{false, true}, LineShape{true, true}}) {
      std::string expected(MAX_SHAPED_LINE_LENGTH, '\0');
      expected.resize(PlaceShapedLine(shape, Cent2Euro, width, complete, expected.data()));
      std::string line(MAX_SHAPED_LINE_LENGTH, '\0');
      line.resize(CompleteRecordLayoutOf(Cent2Euro, width, shape)
                      .placeShaped(record.data(), line.data(), high,
                                   (marks & RECORD_SPLIT_BYTES) != 0 ? quoted : nullptr));
      REQUIRE(line == expected);
    }
  }
  std::optional<std::size_t> split;
  const std::span<const RecordField> fields = RecordFieldsOf(width);
  for (std::size_t column = 0; column < fields.size() && !split; ++column) {
    const std::string_view value = complete.substr(fields[column].start - 1, fields[column].length);
    if (value.front() == '"' || value.find(';') != std::string_view::npos) split = column;
  }
  REQUIRE(ColumnSplitOnImport(width, complete) == split);
}

void CheckFormat(bool Cent2Euro, std::int32_t width, std::string_view record) {
  std::string sHWG = "sentinel hwg";
  std::string sOut = "sentinel line";
  const std::int32_t result = FormatDataline(Cent2Euro, width, record, sHWG, sOut);
  if (width != PD_2009_WIDTH && width != PD_2012_WIDTH) {
    REQUIRE(result == 1 && sHWG == "sentinel hwg" && sOut == "sentinel line");
    return;
  }
  REQUIRE(result == 0);
  const std::size_t groupOffset = GroupCodeOffset(width);
  REQUIRE(sHWG == (groupOffset < record.size() ? record.substr(groupOffset, 2) : ""));

  const auto widthBytes = static_cast<std::size_t>(width);
  std::string hwg;
  std::string withoutTail;
  FormatDataline(Cent2Euro, width, record.substr(0, widthBytes), hwg, withoutTail);
  REQUIRE(withoutTail == sOut);

  std::string plain;
  FormatDataline(false, width, record, hwg, plain);
  if (width == PD_2012_WIDTH) REQUIRE(plain == sOut);
  if (record.size() < widthBytes) return;

  REQUIRE(plain.size() == CompleteLineLength(width, false));
  REQUIRE(sOut.size() == CompleteLineLength(width, Cent2Euro));
  const auto separators = static_cast<std::size_t>(std::count(plain.begin(), plain.end(), ';'));
  REQUIRE(separators == LayoutSeparators(width) + SeparatorsInCopiedFields(record, width));
  CheckShapes(Cent2Euro, width, record);
  std::string cut;
  FormatDataline(Cent2Euro, width, record.substr(0, widthBytes - 1), hwg, cut);
  REQUIRE(cut == (width == PD_2009_WIDTH ? sOut : sOut.substr(0, sOut.size() - 1)));
  if (width == PD_2009_WIDTH && Cent2Euro) {
    // Fields 9, 10 and 11 start at 86, 95 and 104 of the plain line and
    // are 8, 8 and 4 long; the comma goes before their last two characters.
    std::string expected = plain;
    for (const std::size_t at : {106u, 101u, 92u}) expected.insert(at, 1, ',');
    REQUIRE(sOut == expected);
  }
}

std::int32_t ReadInt32(const std::uint8_t* data) {
  std::int32_t value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the settings: mostly the two real widths, also
  // their neighbours and any width at all.
  const std::uint8_t settings = data[0];
  const bool Cent2Euro = (settings & 0x08) != 0;
  std::size_t used = 1;
  std::int32_t width;
  switch (settings & 0x07) {
    case 0:
    case 1:
    case 2:
      width = PD_2009_WIDTH;
      break;
    case 3:
    case 4:
    case 5:
      width = PD_2012_WIDTH;
      break;
    case 6:
      width = (settings & 0x80) ? PD_2009_WIDTH + 1 : PD_2012_WIDTH - 1;
      break;
    default:
      if (size < 5) return 0;
      width = ReadInt32(data + 1);
      used = 5;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data + used), size - used);
  CheckProbe(bytes);
  CheckFormat(Cent2Euro, width, bytes);
  return 0;
}
