/*
 * Feeds byte strings to the probe and checks which record format and line end it finds, then
 * checks the log line made from each outcome. The table covers both record widths with four line
 * ends, files that fit more than one reading, and files that are refused. What the probe reports
 * for an accepted file has to agree with itself: width, line end, its length and the header all
 * follow from the same case.
 */
#include "price_file_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "price_records.h"

namespace kalvoran {
namespace {

using testing::PriceFile;
using testing::PriceRecord;

struct ProbeCase {
  std::string name;
  std::string bytes;
  ProbeOutcome outcome;
  std::string_view lineEnd;
};

// Works on its own copy. Position 167 is index 166, the first byte after a 166-byte record; the
// position must lie between 1 and the length, since 0 would wrap to a huge index.
std::string WithCharAt(std::string bytes, std::size_t position1Based, char c) {
  bytes[position1Based - 1] = c;
  return bytes;
}

TEST(PriceFileProbe, DetectionTable) {
  // The shortest file accepted here has 297 bytes, one 295-byte record with CR LF. 296 bytes are
  // refused despite their LF, and so is a lone PD 2009 record of 168 bytes. A line end at position
  // 167 wins over a later one at 296.
  const std::vector<ProbeCase> cases{
      {"PD 2009 records ended by LF CR", PriceFile(166, 2, LFCR), ProbeOutcome::PD2009, LFCR},
      {"PD 2009 records ended by CR LF", PriceFile(166, 2, CRLF), ProbeOutcome::PD2009, CRLF},
      {"PD 2009 records ended by LF", PriceFile(166, 2, LF), ProbeOutcome::PD2009, LF},
      {"PD 2009 records ended by CR", PriceFile(166, 2, CR), ProbeOutcome::PD2009, CR},
      {"PD 2012 records ended by LF CR", PriceFile(295, 2, LFCR), ProbeOutcome::PD2012, LFCR},
      {"PD 2012 records ended by CR LF", PriceFile(295, 1000, CRLF), ProbeOutcome::PD2012, CRLF},
      {"PD 2012 records ended by LF", PriceFile(295, 2, LF), ProbeOutcome::PD2012, LF},
      {"PD 2012 records ended by CR", PriceFile(295, 2, CR), ProbeOutcome::PD2012, CR},
      {"single PD 2012 record with CR LF", PriceFile(295, 1, CRLF), ProbeOutcome::PD2012, CRLF},
      {"PD 2012 with LF at 167 is taken as PD 2009", WithCharAt(PriceFile(295, 2, CRLF), 167, '\n'),
       ProbeOutcome::PD2009, LF},
      {"PD 2009 CR whose second record begins with LF",
       WithCharAt(PriceFile(166, 2, CR), 168, '\n'), ProbeOutcome::PD2009, CRLF},
      {"later line ends are not looked at", PriceRecord(166, 0) + "\r\n" + PriceFile(166, 2, LF),
       ProbeOutcome::PD2009, CRLF},
      {"empty file", "", ProbeOutcome::ShortFile, {}},
      {"296 bytes", PriceFile(295, 1, LF), ProbeOutcome::ShortFile, {}},
      {"single PD 2009 record", PriceFile(166, 1, CRLF), ProbeOutcome::ShortFile, {}},
      {"records without line ends", PriceFile(295, 3, ""), ProbeOutcome::NoLineEnd, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProbeResult result = ProbePriceFile(c.bytes);
    EXPECT_EQ(result.outcome, c.outcome);
    // A refused file has no format to compare, so the empty line end in its table row is never
    // checked.
    if (!result.Accepted()) continue;
    const bool pd2009 = c.outcome == ProbeOutcome::PD2009;
    EXPECT_EQ(result.DateiFormatLaenge, pd2009 ? PD_2009_WIDTH : PD_2012_WIDTH);
    EXPECT_EQ(result.sZeilenEnde, c.lineEnd);
    EXPECT_EQ(result.ZeilenEndeLaenge(), static_cast<std::int32_t>(c.lineEnd.size()));
    EXPECT_EQ(result.FormatString(), pd2009 ? PD_2009_HEADER : PD_2012_HEADER);
  }
}

TEST(PriceFileProbe, LogLines) {
  // The percent sign and the backslashes must come out unchanged, which would fail if the path
  // were used as a format string.
  const std::string path = "D:\\Preise\\100%.DAT";
  const std::vector<std::pair<ProbeOutcome, std::string>> cases{
      {ProbeOutcome::ShortFile, "\"D:\\Preise\\100%.DAT\" ist keine Preisdatei"},
      {ProbeOutcome::NoLineEnd,
       "Datenzeilen von Datei \"D:\\Preise\\100%.DAT\" haben kein g\u00fcltiges Format!"},
      {ProbeOutcome::PD2009, "Datei Format von \"D:\\Preise\\100%.DAT\" ist PD 2009."},
      {ProbeOutcome::PD2012, "Datei Format von \"D:\\Preise\\100%.DAT\" ist PD 2012."},
  };
  for (const auto& [outcome, line] : cases) {
    ProbeResult result;
    result.outcome = outcome;
    EXPECT_EQ(ProbeLogLine(result, path), line);
  }
}

}  // namespace
}  // namespace kalvoran
