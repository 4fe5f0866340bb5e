#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_run.h"
#include "line_ends.h"
#include "platform/path_rules.h"
#include "price_records.h"
#include "recording_host.h"
#include "temp_dir.h"

namespace kalvoran::testing {

// A temporary folder, a recording host at the menu's defaults and helpers
// to drop files on the run.
class RunFixture : public ::testing::Test {
 protected:
  // A folder path as the run completes it.
  static std::string Completed(std::string directory) {
    return directory + DirectorySeparator(NATIVE_PATH_STYLE);
  }
  std::string Dir() const { return Completed(dir_.Path().string()); }
  std::string Path(const std::string& name) const { return dir_ / name; }

  std::string AddFile(const std::string& name, std::string_view bytes) {
    const std::string path = Path(name);
    WriteFile(path, bytes);
    return path;
  }

  void Drop(const std::vector<std::string>& paths) { RunOn(host_, paths); }

  // What a target file holds: the header and the lines, each with its end.
  static std::string Target(std::string_view header, const std::vector<std::string>& records,
                            std::string_view lineEnd = CRLF, bool cent2Euro = false) {
    std::string file = std::string(header) + std::string(lineEnd);
    for (const auto& record : records) file += Formatted(record, cent2Euro) + std::string(lineEnd);
    return file;
  }

  TempDir dir_;
  RecordingHost host_;
};

}  // namespace kalvoran::testing
