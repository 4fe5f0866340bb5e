// An input that delivers fewer bytes than its size promised. Read errors
// of the system are covered by the fault-injection test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "io_buffer_size.h"
#include "price_records.h"
#include "record_formatter.h"
#include "recording_host.h"
#include "temp_dir.h"

namespace kalvoran::testing {
namespace {

namespace fs = std::filesystem;

constexpr long kRecordsPerBuffer = static_cast<long>(IO_BUFFER_SIZE) / (PD_2012_WIDTH + 2);

struct Cut {
  const char* when;
  long afterLine;  // the file is cut once this many lines are handed over
  long records;    // of the file
};

TEST(ReadFailureTest, InputTruncatedDuringTheRunEndsItWithAReadError) {
  // Before the first buffer is used up, and while the third block is read
  // ahead: a file of four buffers cut to half, so that the fourth block is
  // read after the cut.
  for (const Cut& cut :
       {Cut{"in the first buffer", 1, kRecordsPerBuffer * 3 / 2},
        Cut{"while reading ahead", kRecordsPerBuffer + 10, 4 * kRecordsPerBuffer}}) {
    SCOPED_TRACE(cut.when);
    TempDir directory;
    const std::string bytes = PriceFile(PD_2012_WIDTH, static_cast<int>(cut.records), "\r\n");
    const fs::path input = directory.Path() / "PREISE.DAT";
    WriteFile(input, bytes);

    RecordingHost host;
    host.onTick = [&](RecordingHost&) {
      // Another program cuts the file after that many lines were written.
      if (host.ticks == cut.afterLine + 1) fs::resize_file(input, bytes.size() / 2);
    };
    const std::vector<std::string> files{input.string()};
    RunOn(host, files);

    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(
        host.log.back(),
        "Wir haben ein Problem: Stream-Lesefehler: Datei \"" + input.string() +
            "\" kann nicht gelesen werden. Sie ist k\u00fcrzer als beim \u00d6ffnen. Datei \"" +
            input.string() +
            "\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts ge\u00e4ndert.");
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "Job done!"), 0);
    EXPECT_EQ(host.watchStarts, 1);
    EXPECT_EQ(host.progress, nullptr);

    // The failure came in the middle of the file, and no part of it was put
    // in place.
    const long linesHandedOver = host.ticks - 1;
    EXPECT_GT(linesHandedOver, cut.afterLine);
    EXPECT_LT(linesHandedOver, cut.records);
    EXPECT_FALSE(fs::exists(directory.Path() / "PREISE.DAT.csv"));
  }
}

}  // namespace
}  // namespace kalvoran::testing
