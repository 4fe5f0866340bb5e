// An input that delivers fewer bytes than its size promised. Read errors
// of the system are covered by the fault-injection test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "price_records.h"
#include "record_formatter.h"
#include "recording_host.h"
#include "temp_dir.h"

namespace kalvoran::testing {
namespace {

namespace fs = std::filesystem;

TEST(ReadFailureTest, InputTruncatedDuringTheRunEndsItWithAReadError) {
  TempDir directory;
  // More than the input's read buffer, so that the run reads again after
  // the file has been cut.
  constexpr int kRecords = 5000;
  const std::string bytes = PriceFile(PD_2012_WIDTH, kRecords, "\r\n");
  const fs::path input = directory.Path() / "PREISE.DAT";
  WriteFile(input, bytes);

  RecordingHost host;
  host.onProcessMessages = [&](RecordingHost&) {
    // Another program cuts the file after the first line has been written.
    if (host.processCalls == 2) fs::resize_file(input, bytes.size() / 2);
  };
  const std::vector<std::string> files{input.string()};
  DropTarget1DragDrop(host, files);

  ASSERT_FALSE(host.log.empty());
  EXPECT_EQ(host.log.back(), "Wir haben ein Problem: Stream-Lesefehler!");
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "Job done!"), 0);
  EXPECT_TRUE(host.dropTargetEnabled);
  EXPECT_FALSE(host.busyIndicatorVisible);

  // Every line handed over before the failure is stored, whole.
  const std::string target = ReadFile(directory.Path() / "PREISE.DAT.csv");
  const long linesHandedOver = host.processCalls - 1;
  EXPECT_GT(linesHandedOver, 1);
  EXPECT_LT(linesHandedOver, kRecords);
  std::string expected = std::string(PD_2012_HEADER) + "\r\n";
  for (int i = 0; i < linesHandedOver; ++i) {
    expected += Formatted(PriceRecord(PD_2012_WIDTH, i)) + "\r\n";
  }
  EXPECT_EQ(target, expected);
}

}  // namespace
}  // namespace kalvoran::testing
