// The log as kalvoran-run writes it, from real runs in process: what each
// style shows, and that no name or record can break a line in two or steer
// a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "console_host.h"
#include "conversion_run.h"
#include "exit_status.h"
#include "price_records.h"
#include "temp_dir.h"

namespace kalvoran {
namespace {

using testing::PriceFile;
using testing::PriceRecord;

struct Logged {
  std::string log;
  int exitStatus;
};

class ConsoleLog : public ::testing::Test {
 protected:
  // One run with the defaults but for the log style, logged into a file.
  Logged Run(LogStyle style, const std::vector<std::string>& paths,
             const std::string& zielVerzeichnis = {}) {
    RunRequest request;
    request.logStyle = style;
    request.zielVerzeichnis = zielVerzeichnis;
    const std::filesystem::path logFile = dir_.Path() / "log.txt";
#ifdef _WIN32
    std::FILE* out = _wfopen(logFile.c_str(), L"wb");
#else
    std::FILE* out = std::fopen(logFile.c_str(), "wb");
#endif
    if (out == nullptr) return {"(no log file)", -1};
    int exitStatus;
    {
      ConsoleHost host(request, out);
      exitStatus = ExitStatusOf(DropTarget1DragDrop(host, paths));
    }
    std::fclose(out);
    return {testing::ReadFile(testing::Utf8Path(logFile)), exitStatus};
  }

  static std::ptrdiff_t Lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
  }

  testing::TempDir dir_;
};

TEST_F(ConsoleLog, QuietShowsOnlyWhatWentWrong) {
  const std::string clean = dir_ / "A.DAT";
  testing::WriteFile(clean, PriceFile(295, 2, "\r\n"));
  const std::string record = PriceRecord(166, 0);
  const std::string shifted = dir_ / "VERSCHOBEN.DAT";
  testing::WriteFile(shifted, record + "\r\n" + record + "\n" + record + "\r\n");

  const Logged allWhole = Run(LogStyle::Quiet, {clean, clean});
  EXPECT_EQ(allWhole.exitStatus, EXIT_ALL_WHOLE);
  EXPECT_EQ(allWhole.log, "");

  const Logged partly = Run(LogStyle::Quiet, {clean, shifted, "", clean});
  EXPECT_EQ(partly.exitStatus, EXIT_NOT_ALL_WHOLE);
  EXPECT_EQ(partly.log, "Datensatz 2 von Datei \"" + shifted +
                            "\" endet nicht mit dem erkannten Zeilenende!\n" + "Zeile: \"" +
                            record + "\\n" + record.substr(0, 1) + "\nDatei \"\" ist unbekannt\n");

  const Logged failed = Run(LogStyle::Quiet, {clean}, dir_ / "gibt-es-nicht");
  EXPECT_EQ(failed.exitStatus, EXIT_FAILED);
  EXPECT_TRUE(failed.log.starts_with("Wir haben ein Problem: ")) << failed.log;
  EXPECT_EQ(Lines(failed.log), 1) << failed.log;
}

// Bytes of a record reach the log; a terminal must see them as text.
TEST_F(ConsoleLog, ControlCharactersInTheLogAreEscaped) {
  std::string broken = PriceRecord(295, 1);
  // 0x81 has no character in Windows-1252 and stays the control U+0081.
  broken.replace(10, 8, "\x1b]0;x\x07\x7f\x81");
  const std::string input = dir_ / "PL2012.DAT";
  testing::WriteFile(input,
                     PriceRecord(295, 0) + "\r\n" + broken + "X\n" + PriceRecord(295, 2) + "\r\n");

  const Logged logged = Run(LogStyle::Text, {input});

  EXPECT_EQ(logged.exitStatus, EXIT_NOT_ALL_WHOLE);  // the shifted record
  std::string shown = broken;
  shown.replace(10, 8, "\\x1b]0;x\\x07\\x7f\\u0081");
  EXPECT_NE(logged.log.find("\nZeile: \"" + shown + "X\\n\n"), std::string::npos) << logged.log;
  EXPECT_EQ(Lines(logged.log), 8) << logged.log;
  EXPECT_EQ(logged.log.find('\x1b'), std::string::npos);
}

#ifndef _WIN32
TEST_F(ConsoleLog, NamesCannotForgeLogLines) {
  const std::string input = dir_ / "A\nJob done!\n\x1b[2J.DAT";
  testing::WriteFile(input, PriceFile(295, 1, "\r\n"));

  const Logged logged = Run(LogStyle::Text, {input});

  EXPECT_EQ(logged.exitStatus, EXIT_ALL_WHOLE);
  EXPECT_EQ(Lines(logged.log), 6) << logged.log;
  EXPECT_NE(logged.log.find("A\\nJob done!\\n\\x1b[2J.DAT"), std::string::npos) << logged.log;
}

// In JSON Lines a name is a field, whole, whatever it holds; bytes that are
// no UTF-8 become U+FFFD, one for each broken sequence.
TEST_F(ConsoleLog, JsonNamesAreFieldsWhateverTheyHold) {
  const std::string forged = dir_ / "A\nJob done!\n\x1b[2J.DAT";
  const std::string broken = dir_ / "Job done!\xff\xe2\x80.DAT";
  for (const std::string& input : {forged, broken}) {
    testing::WriteFile(input, PriceFile(295, 1, "\r\n"));
  }

  const Logged logged = Run(LogStyle::Json, {forged, broken});

  EXPECT_EQ(logged.exitStatus, EXIT_ALL_WHOLE);
  std::vector<std::string> events;
  std::vector<std::string> processed;
  std::istringstream lines(logged.log);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json object = nlohmann::json::parse(line);
    events.push_back(object.at("event"));
    if (object.at("event") == "processing") processed.push_back(object.at("input"));
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "job_done"), 1);
  EXPECT_EQ(processed,
            (std::vector<std::string>{forged, dir_ / "Job done!\xef\xbf\xbd\xef\xbf\xbd.DAT"}));
}
#endif

}  // namespace
}  // namespace kalvoran
