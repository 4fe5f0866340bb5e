// The lines about a group file are made once into their memo and copied
// after; the copies must stay byte for byte what the JSON writer makes of
// each line on its own.
#include "json_kept_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "conversion_log.h"
#include "json_lines.h"

namespace kalvoran {
namespace {

std::string Fresh(const LogEntry& entry) {
  std::string out;
  AppendJsonLogLine(out, entry);
  return out;
}

TEST(JsonKeptLines, GroupFileLinesCopiedFromTheirMemoAreWhatTheWriterMakes) {
  const char* const names[] = {
      "/z/P.DAT_07.csv",
      "/z/\"Preise\"\\P.DAT_07.csv",  // escaped in the memo
      "/z/Gr\xc3\xbc\xc3\x9f"
      "e/P.DAT_\xe2\x82\xac.csv",  // beyond ASCII
      "/z/P.DAT_\xff\x01.csv",     // broken UTF-8 and a control
  };
  const std::int64_t counts[] = {1, 9, 10, 7, 123456, std::numeric_limits<std::int64_t>::max(), 1};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TargetLines lines(name, "/in/P \"1\".DAT");
    std::string kept;
    std::string fresh;
    // Each line many times, the counts changing, as the changes of group
    // come; and by a second writer, whose memo is not the first one's.
    for (const int owner : {1, 2}) {
      for (const std::int64_t count : counts) {
        kept.clear();
        AppendKeptJsonLogLine(kept, lines.Writing(), &owner);
        EXPECT_EQ(kept, Fresh(lines.Writing()));
        kept.clear();
        const LogEntry& written = lines.Written(count);
        AppendKeptJsonLogLine(kept, written, &owner);
        EXPECT_EQ(kept, Fresh(written)) << count;
      }
    }
  }
}

// A line without a memo, or one whose text does not begin with its count,
// is written as it comes.
TEST(JsonKeptLines, LinesTheMemoDoesNotFitAreWrittenAfresh) {
  HostLineMemo memo;
  const int owner = 0;
  LogEntry entry(LogEvent::Written, "Zeilen: 5", "/in/P.DAT");
  entry.lines = 5;
  entry.target = "/z/P.DAT_07.csv";
  std::string out;
  AppendKeptJsonLogLine(out, entry, &owner);
  EXPECT_EQ(out, Fresh(entry));
  entry.memo = &memo;
  out.clear();
  AppendKeptJsonLogLine(out, entry, &owner);
  EXPECT_EQ(out, Fresh(entry));
  EXPECT_EQ(memo.owner, nullptr);
}

}  // namespace
}  // namespace kalvoran
