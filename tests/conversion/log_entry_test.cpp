/*
 * Runs whole conversions on small files written by the tests and compares the entries collected by
 * the recording host with an expected list, in order. The fixture's helpers build the expected
 * entries. Each test adds its files and sets fields of host_ before it calls Drop, and a second
 * drop starts from cleared entries so that its expectation covers that drop alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace kalvoran {
namespace {

using Entry = testing::RecordingHost::Entry;
using Entries = std::vector<Entry>;

class LogEntries : public testing::RunFixture {
 protected:
  // Leaves every field but the event and the path at its default; the other helpers start from
  // here and add what their event carries.
  static Entry About(LogEvent event, const std::string& input) {
    Entry entry;
    entry.event = event;
    entry.input = input;
    return entry;
  }
  static Entry Target(LogEvent event, const std::string& input, const std::string& target,
                      std::optional<std::int64_t> lines = std::nullopt) {
    Entry entry = About(event, input);
    entry.target = target;
    entry.lines = lines;
    return entry;
  }
  static Entry Layout(const std::string& input, const std::string& layout) {
    Entry entry = About(LogEvent::Layout, input);
    entry.layout = layout;
    return entry;
  }
  static Entry Shifted(const std::string& input, std::int64_t record) {
    Entry entry = About(LogEvent::ShiftedRecord, input);
    entry.record = record;
    return entry;
  }
  static Entry Tail(const std::string& input, std::int64_t bytes) {
    Entry entry = About(LogEvent::Tail, input);
    entry.bytes = bytes;
    return entry;
  }
};

// Every line of a run, each with the path it is about and its names and
// numbers, in the order of the text log.
TEST_F(LogEntries, EveryLineSaysWhatItIsAndNamesItsPathAndNumbers) {
  const std::string folder = Path("Ordner");
  std::filesystem::create_directory(folder);
  const std::string shortFile = AddFile("KURZ.DAT", std::string(10, 'A'));
  // 400 bytes get past the length check that stops the 10-byte file, so this one is refused for
  // its missing line end instead.
  const std::string noLineEnd = AddFile("OHNE.DAT", std::string(400, 'A'));
  const std::string record07 = testing::PriceRecord(295, 0, "07");
  const std::string record12 = testing::PriceRecord(295, 1, "12");
  // Two whole records of 297 bytes each, then two bytes that cannot make a third: they are
  // expected as a tail of 2, reported before the last target counts as written.
  const std::string split = AddFile("SPLIT.DAT", record07 + "\r\n" + record12 + "\r\nAB");
  const std::string record09 = testing::PriceRecord(166, 2, "09");
  // The second record ends in LF alone, so it is one byte short of the 168 that the first one
  // sets. Record 2 is expected as shifted, and just 1 line as written.
  const std::string shifted =
      AddFile("VERSCHOBEN.DAT", record09 + "\r\n" + record09 + "\n" + record09 + "\r\n");
  // With splitting on, the two digits given to each record end up in the target name, so SPLIT.DAT
  // yields one target for 07 and one for 12.
  host_.format.SplittHWG = true;

  Drop({folder, "", shortFile, noLineEnd, split, shifted});

  const std::string dir = Dir();
  EXPECT_EQ(host_.entries, (Entries{
                               About(LogEvent::Folder, folder),
                               About(LogEvent::Unknown, ""),
                               About(LogEvent::Processing, shortFile),
                               About(LogEvent::NotPriceFile, shortFile),
                               About(LogEvent::Processing, noLineEnd),
                               About(LogEvent::NoValidFormat, noLineEnd),
                               About(LogEvent::Processing, split),
                               Layout(split, "PD 2012"),
                               Target(LogEvent::Writing, split, dir + "SPLIT.DAT_07.csv"),
                               Target(LogEvent::Written, split, dir + "SPLIT.DAT_07.csv", 1),
                               Target(LogEvent::Writing, split, dir + "SPLIT.DAT_12.csv"),
                               Tail(split, 2),
                               Target(LogEvent::Written, split, dir + "SPLIT.DAT_12.csv", 1),
                               About(LogEvent::Converted, split),
                               About(LogEvent::Processing, shifted),
                               Layout(shifted, "PD 2009"),
                               Target(LogEvent::Writing, shifted, dir + "VERSCHOBEN.DAT_09.csv"),
                               Shifted(shifted, 2),
                               About(LogEvent::RecordText, shifted),
                               Target(LogEvent::Written, shifted, dir + "VERSCHOBEN.DAT_09.csv", 1),
                               About(LogEvent::Converted, shifted),
                               About(LogEvent::JobDone, ""),
                           }));
  EXPECT_EQ(host_.entries.size(), host_.log.size());
}

TEST_F(LogEntries, FailuresAreEntriesToo) {
  const std::string input = AddFile("A.DAT", testing::PriceFile(295, 1, CRLF));
  host_.zielVerzeichnis = Path("gibt-es-nicht");

  Drop({input});

  ASSERT_FALSE(host_.entries.empty());
  EXPECT_EQ(host_.entries.back(),
            Target(LogEvent::Problem, input, Completed(Path("gibt-es-nicht")) + "A.DAT.csv"));
  EXPECT_TRUE(host_.log.back().starts_with("Wir haben ein Problem: ")) << host_.log.back();

  host_.entries.clear();
  // The missing target folder is still set, yet no Problem is expected: an empty line end stops
  // the run before an input is reported as processed, and not even JobDone follows.
  host_.format.sOutZeilenEnde = {};  // no line end
  Drop({input});
  EXPECT_EQ(host_.entries, (Entries{About(LogEvent::NoLineEnd, "")}));
}

}  // namespace
}  // namespace kalvoran
