// The log as kalvoran-run writes it, from real runs in process: what each
// style shows, and that no name or record can break a line in two or steer
// a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "console_run.h"
#include "exit_status.h"
#include "file_holder.h"
#include "price_records.h"
#include "temp_dir.h"

namespace kalvoran {
namespace {

using testing::PriceFile;
using testing::PriceRecord;

struct Logged {
  std::string log;  // standard output
  std::string err;
  int exitStatus;
};

class ConsoleLog : public ::testing::Test {
 protected:
  // One run with the defaults but for the log style, as kalvoran-run makes
  // it, with both of its streams going to files.
  Logged Run(LogStyle style, const std::vector<std::string>& paths,
             const std::string& zielVerzeichnis = {}, bool split = false, bool quote = false) {
    RunRequest request;
    request.logStyle = style;
    request.format.SplittHWG = split;
    request.format.FelderQuoten = quote;
    request.zielVerzeichnis = zielVerzeichnis;
    request.paths = paths;
    std::FILE* out = Open("out.txt");
    std::FILE* err = Open("err.txt");
    const int exitStatus = out && err ? RunOnConsole(request, out, err, nullptr) : -1;
    for (std::FILE* file : {out, err}) {
      if (file != nullptr) std::fclose(file);
    }
    return {testing::ReadFile(dir_ / "out.txt"), testing::ReadFile(dir_ / "err.txt"), exitStatus};
  }

  static std::ptrdiff_t Lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
  }

  testing::TempDir dir_;

 private:
  std::FILE* Open(const char* name) const {
    const std::filesystem::path path = dir_.Path() / name;
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
  }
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

  // A target folder that cannot be made, since a file stands where it would go.
  const Logged failed = Run(LogStyle::Quiet, {clean}, clean + "/ziel");
  EXPECT_EQ(failed.exitStatus, EXIT_FAILED);
  EXPECT_TRUE(failed.log.starts_with("Wir haben ein Problem: Zielverzeichnis ")) << failed.log;
  EXPECT_TRUE(failed.log.ends_with("\nDatei \"" + clean + "\" wird nicht bearbeitet.\n"))
      << failed.log;
  EXPECT_EQ(Lines(failed.log), 2) << failed.log;
}

// Each failure a scheduled job meets, in the three styles of the log: the
// same line (also with --quiet), the path after it named, nothing on the
// error stream, exit status 1, and in JSON the reason with the path.
TEST_F(ConsoleLog, EveryFailureReadsAlikeInEveryStyle) {
  const std::string before = dir_ / "A.DAT";
  const std::string input = dir_ / "PREISE.DAT";
  const std::string after = dir_ / "ALT2009.DAT";
  for (const std::string& path : {before, input, after}) {
    testing::WriteFile(path, PriceFile(295, 2, "\r\n"));
  }
  struct Case {
    const char* name;
    std::string held;  // a file another program holds
    std::string zielVerzeichnis;
    std::string lineStart;
    std::string lineEnd;
    const char* reason;
    std::size_t notTreatedFrom = 2;  // the paths after the failure
  };
  const std::string again = "dann starten Sie kalvoran-run erneut.";
  const std::vector<Case> cases = {
      {"held target",
       input + ".csv",
       {},
       "Wir haben ein Problem: Datei \"" + input + ".csv\" kann nicht erstellt werden. ",
       "Schlie\u00dfen Sie sie dort und starten Sie kalvoran-run erneut.",
       "held"},
      {"held input",
       input,
       {},
       "Wir haben ein Problem: Datei " + input + " kann nicht ge\u00f6ffnet werden. ",
       "Schlie\u00dfen Sie sie dort und starten Sie kalvoran-run erneut.",
       "held"},
      {"target folder that cannot be made",
       {},
       before + "/ziel",
       "Wir haben ein Problem: Zielverzeichnis \"" + before +
           "/ziel\" l\u00e4sst sich nicht "
           "anlegen. ",
       again,
       "missing",
       0},
  };
  for (const Case& failing : cases) {
    SCOPED_TRACE(failing.name);
    std::optional<testing::FileHolder> holder;
    if (!failing.held.empty()) holder.emplace(failing.held);
    const std::vector<std::string> paths{before, input, after};
    const Logged text = Run(LogStyle::Text, paths, failing.zielVerzeichnis);
    const Logged quiet = Run(LogStyle::Quiet, paths, failing.zielVerzeichnis);
    const Logged json = Run(LogStyle::Json, paths, failing.zielVerzeichnis);
    holder.reset();

    std::string notTreated;
    for (std::size_t i = failing.notTreatedFrom; i < paths.size(); ++i) {
      notTreated += "Datei \"" + paths[i] + "\" wird nicht bearbeitet.\n";
    }
    const std::size_t at = text.log.find(failing.lineStart);
    ASSERT_NE(at, std::string::npos) << text.log;
    const std::string line = text.log.substr(at, text.log.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with(failing.lineEnd)) << line;
    EXPECT_TRUE(text.log.ends_with(line + "\n" + notTreated)) << text.log;
    EXPECT_TRUE(quiet.log.ends_with(line + "\n" + notTreated)) << quiet.log;
    for (const Logged* logged : {&text, &quiet, &json}) {
      EXPECT_EQ(logged->exitStatus, EXIT_FAILED);
      EXPECT_EQ(logged->err, "");
    }
    const nlohmann::json summary =
        nlohmann::json::parse(json.log.substr(json.log.rfind('\n', json.log.size() - 2) + 1));
    EXPECT_EQ(summary.at("failure"), line);
    EXPECT_EQ(summary.at("paths").back().at("outcome"), "not_treated");
    bool reasonGiven = false;
    for (const auto& path : summary.at("paths")) {
      if (!path.contains("reason")) continue;
      reasonGiven = true;
      EXPECT_EQ(path.at("reason"), failing.reason);
      EXPECT_EQ(path.at("message"), line);
    }
    EXPECT_EQ(reasonGiven, failing.zielVerzeichnis.empty());
  }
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

// A field that holds the separator is a warning with its numbers, counted
// in the summary, shown by --quiet, and no reason for another exit status:
// the file is converted as its layout says.
TEST_F(ConsoleLog, SeparatorInFieldIsAnEventWithItsNumbers) {
  std::string split = PriceRecord(295, 1);
  split[130] = ';';  // "Kraemolder Artikelbezeichnung"
  const std::string semicolons = dir_ / "SEMIKOLON.DAT";
  testing::WriteFile(semicolons, PriceRecord(295, 0) + "\r\n" + split + "\r\n" + split + "\r\n");
  const std::string clean = dir_ / "SAUBER.DAT";
  testing::WriteFile(clean, PriceFile(295, 2, "\r\n"));

  const Logged json = Run(LogStyle::Json, {semicolons, clean});

  EXPECT_EQ(json.exitStatus, EXIT_ALL_WHOLE);
  std::vector<nlohmann::json> warnings;
  nlohmann::json summary;
  std::istringstream lines(json.log);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json object = nlohmann::json::parse(line);
    if (object.at("event") == "separator_in_field") warnings.push_back(object);
    summary = object;
  }
  ASSERT_EQ(warnings.size(), 1u) << json.log;
  EXPECT_EQ(warnings[0].at("input"), semicolons);
  EXPECT_EQ(warnings[0].at("records"), 2);
  EXPECT_EQ(warnings[0].at("record"), 2);
  EXPECT_EQ(warnings[0].at("column"), "Kraemolder Artikelbezeichnung");
  EXPECT_NE(warnings[0].at("message").get<std::string>().find("Semikolon"), std::string::npos);
  EXPECT_EQ(summary.at("counts").at("separator_in_field"), 1);
  EXPECT_EQ(summary.at("counts").at("converted_whole"), 2);

  const Logged quiet = Run(LogStyle::Quiet, {semicolons, clean});
  EXPECT_EQ(Lines(quiet.log), 1) << quiet.log;
  EXPECT_NE(quiet.log.find("Semikolon"), std::string::npos);
  EXPECT_EQ(quiet.exitStatus, EXIT_ALL_WHOLE);

  const Logged quoted = Run(LogStyle::Json, {semicolons}, {}, false, true);
  EXPECT_EQ(quoted.log.find("\"event\":\"separator_in_field\""), std::string::npos) << quoted.log;
  EXPECT_NE(quoted.log.find("\"separator_in_field\":0"), std::string::npos) << quoted.log;
}

// The same run as text and as JSON Lines: one object per log line with the
// exact message, the fields that apply, and a summary last.
TEST_F(ConsoleLog, JsonLinesCarryTheLogAndASummary) {
#ifdef _WIN32
  // Windows names hold no quote or backslash; the folder part has backslashes.
  const std::string clean = dir_ / "A ' #.DAT";
#else
  const std::string clean = dir_ / "A \"\\ \u00c4.DAT";
#endif
  testing::WriteFile(clean, PriceFile(295, 2, "\r\n"));
  const std::string record = PriceRecord(166, 0);
  const std::string tail = dir_ / "REST.DAT";
  testing::WriteFile(tail, record + "\r\n" + record + "\r\nAB");
  const std::string folder = dir_ / "ordner";
  std::filesystem::create_directory(folder);
  const std::string missing = dir_ / "FEHLT.DAT";
  const std::vector<std::string> paths{clean, tail, folder, "", missing, clean};

  const Logged text = Run(LogStyle::Text, paths);
  const Logged json = Run(LogStyle::Json, paths);

  EXPECT_EQ(json.exitStatus, EXIT_FAILED);
  std::vector<nlohmann::json> objects;
  std::istringstream lines(json.log);
  for (std::string line; std::getline(lines, line);) {
    ASSERT_NO_THROW(objects.push_back(nlohmann::json::parse(line))) << line;
  }
  ASSERT_FALSE(objects.empty());
  std::string messages;
  for (std::size_t i = 0; i + 1 < objects.size(); ++i) {
    messages += objects[i].at("message").get<std::string>() + "\n";
  }
  EXPECT_EQ(messages, text.log);

  const auto find = [&](const std::string& event) {
    for (const auto& object : objects) {
      if (object.at("event") == event) return object;
    }
    return nlohmann::json();
  };
  EXPECT_EQ(find("processing").at("input"), clean);
  EXPECT_EQ(find("layout").at("layout"), "PD 2012");
  EXPECT_EQ(find("writing").at("target"), clean + ".csv");
  EXPECT_EQ(find("written").at("lines"), 2);
  EXPECT_EQ(find("tail").at("input"), tail);
  EXPECT_EQ(find("tail").at("bytes"), 2);
  EXPECT_EQ(find("folder").at("input"), folder);
  EXPECT_EQ(find("unknown").at("input"), "");

  const nlohmann::json summary = objects.back();
  EXPECT_EQ(summary.at("event"), "summary");
  EXPECT_EQ(summary.at("run"), "failed");
  EXPECT_EQ(summary.at("exit_status"), 1);
  EXPECT_EQ(summary.at("counts"), (nlohmann::json{{"converted_whole", 1},
                                                  {"converted_in_part", 1},
                                                  {"not_converted", 2},
                                                  {"failed", 1},
                                                  {"stopped", 0},
                                                  {"not_treated", 1},
                                                  {"separator_in_field", 0}}));
  EXPECT_EQ(summary.at("records"), 4);
  // Every path with its outcome; the one that ended the run with why.
  ASSERT_EQ(summary.at("paths").size(), paths.size());
  EXPECT_EQ(summary.at("paths")[1],
            (nlohmann::json{{"input", tail}, {"outcome", "tail_reported"}, {"records", 2}}));
  const nlohmann::json& failed = summary.at("paths")[paths.size() - 2];
  EXPECT_EQ(failed.at("outcome"), "not_opened");
  EXPECT_EQ(failed.at("reason"), "missing");
  EXPECT_EQ(failed.at("file"), missing);
  EXPECT_EQ(failed.at("message"), find("problem").at("message"));
  EXPECT_EQ(find("problem").at("reason"), "missing");
  EXPECT_EQ(summary.at("paths").back(),
            (nlohmann::json{{"input", paths.back()}, {"outcome", "not_treated"}, {"records", 0}}));
  EXPECT_EQ(find("not_treated").at("input"), paths.back());
  EXPECT_TRUE(summary.at("failure").get<std::string>().starts_with("Wir haben ein Problem: Datei " +
                                                                   missing));
}

#ifndef _WIN32
// Also the lines about group files, which split mode makes once for each
// group and hands over again at every change of group.
TEST_F(ConsoleLog, NamesCannotForgeLogLines) {
  const std::string input = dir_ / "A\nJob done!\n\x1b[2J.DAT";
  testing::WriteFile(input, PriceFile(295, 3, "\r\n"));

  for (const bool split : {false, true}) {
    const Logged logged = Run(LogStyle::Text, {input}, {}, split);

    EXPECT_EQ(logged.exitStatus, EXIT_ALL_WHOLE);
    EXPECT_EQ(Lines(logged.log), 6) << logged.log;
    EXPECT_EQ(logged.log.find("\nJob done!\n"), logged.log.size() - 11) << logged.log;
    EXPECT_NE(logged.log.find("Schreibe Zeilen in Datei " + dir_.Path().string() +
                              "/A\\nJob done!\\n\\x1b[2J.DAT"),
              std::string::npos)
        << logged.log;
    EXPECT_NE(logged.log.find("3 Zeilen in Datei " + dir_.Path().string() +
                              "/A\\nJob done!\\n\\x1b[2J.DAT"),
              std::string::npos)
        << logged.log;
  }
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
