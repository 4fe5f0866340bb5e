#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "conversion_log.h"

namespace kalvoran {
namespace {

// The count line is rewritten in place for every run of records: whatever
// count came before, the line holds exactly the new one.
TEST(TargetLines, CountLineHoldsExactlyTheCountGiven) {
  const std::string name = "/Ziel/PREISE.DAT_07.csv";
  TargetLines lines(name, "/Quelle/PREISE.DAT");
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();
  for (const std::int64_t count :
       {std::int64_t{1}, std::int64_t{100}, std::int64_t{9}, std::int64_t{0}, std::int64_t{10},
        std::int64_t{99}, std::int64_t{12345}, kLargest, std::int64_t{1}, std::int64_t{-1},
        kSmallest, std::int64_t{7}}) {
    const LogEntry& written = lines.Written(count);
    EXPECT_EQ(written.text, std::to_string(count) + " Zeilen in Datei " + name + " geschrieben.");
    EXPECT_EQ(written.lines, count);
  }
  EXPECT_EQ(lines.Writing().text, "Schreibe Zeilen in Datei " + name + ".");
}

// Both entries name the target and the input, and say whether a reader may
// show them as they stand.
TEST(TargetLines, EntriesNameTheirFilesAndTellPrintableText) {
  struct Case {
    std::string name;
    bool printable;
  };
  for (const Case& test : {Case{"/Ziel/A.DAT_01.csv", true}, Case{"/Ziel/A\n.DAT_01.csv", false},
                           Case{"/Ziel/M\xc3\xbcller.DAT_01.csv", false}}) {
    TargetLines lines(test.name, "/Quelle/A.DAT");
    for (const LogEntry* entry : {&lines.Writing(), &lines.Written(3)}) {
      EXPECT_EQ(entry->target, test.name);
      EXPECT_EQ(entry->input, "/Quelle/A.DAT");
      EXPECT_EQ(entry->printableAscii, test.printable) << test.name;
    }
    EXPECT_EQ(lines.Writing().event, LogEvent::Writing);
    EXPECT_EQ(lines.Written(3).event, LogEvent::Written);
  }
}

}  // namespace
}  // namespace kalvoran
