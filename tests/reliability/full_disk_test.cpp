// A target disk that fills up during a run: the failure is reported, the
// target keeps what it held before, nothing half written is left, and the
// next drop works once there is room again.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "platform/system_error_text.h"
#include "price_records.h"
#include "recording_host.h"
#include "temp_dir.h"

namespace kalvoran::testing {
namespace {

namespace fs = std::filesystem;

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (::mount("tmpfs", disk_.Path().c_str(), "tmpfs", 0, "size=256k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
  }

  void TearDown() override {
    if (mounted_) ::umount2(disk_.Path().c_str(), MNT_DETACH);
  }

  std::string Input(const std::string& name, int records) {
    const std::string path = inputs_ / name;
    WriteFile(path, PriceFile(PD_2012_WIDTH, records, "\r\n"));
    return path;
  }

  // The converted file as it comes out with room enough.
  std::string Converted(const std::string& input) {
    RecordingHost host;
    host.zielVerzeichnis = roomy_.Path().string() + "/";
    const std::vector<std::string> files{input};
    RunOn(host, files);
    return ReadFile(roomy_.Path() / (fs::path(input).filename().string() + ".csv"));
  }

  TempDir inputs_;
  TempDir roomy_;
  TempDir disk_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, ReportsTheFullDiskKeepsTheOldTargetAndWorksOnAfterwards) {
  const std::string large = Input("LARGE.DAT", 2000);  // about 640 KiB converted
  const fs::path largeTarget = disk_.Path() / "LARGE.DAT.csv";
  const std::string lastWeeks = "last week's list\r\n";
  WriteFile(largeTarget, lastWeeks);
  RecordingHost host;
  host.zielVerzeichnis = disk_.Path().string() + "/";

  const std::vector<std::string> files{large};
  RunOn(host, files);

  ASSERT_FALSE(host.log.empty());
  // The real system's own words for the full disk, and the way out.
  const std::string line = "Wir haben ein Problem: Stream-Schreibfehler: Datei \"" +
                           largeTarget.string() + "\" kann nicht geschrieben werden. " +
                           SystemErrorText(ENOSPC);
  EXPECT_EQ(host.log.back().substr(0, line.size()), line);
  EXPECT_NE(host.log.back().find("Auf dem Datentr\u00e4ger des Ziels ist kein Platz mehr."),
            std::string::npos);
  EXPECT_EQ(host.watchStarts, 1);
  EXPECT_EQ(host.progress, nullptr);
  EXPECT_EQ(ReadFile(largeTarget), lastWeeks);
  EXPECT_EQ(std::distance(fs::directory_iterator(disk_.Path()), fs::directory_iterator()), 1);

  // The user makes room and drops again.
  const std::string small = Input("SMALL.DAT", 3);
  const std::vector<std::string> next{small};
  RunOn(host, next);
  EXPECT_EQ(host.log.back(), "Job done!");
  EXPECT_EQ(ReadFile(disk_.Path() / "SMALL.DAT.csv"), Converted(small));
}

}  // namespace
}  // namespace kalvoran::testing
