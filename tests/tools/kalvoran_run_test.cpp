// Drives the built kalvoran-run binary end to end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "price_records.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace kalvoran {
namespace {

using testing::ReadFile;

struct Result {
  int exitCode;
  std::string out;
  std::string err;
};

class KalvoranRun : public ::testing::Test {
 protected:
  // Arguments are single-quoted for the shell; none of ours holds a quote.
  Result Run(const std::vector<std::string>& arguments) {
    std::string command = "'" + std::string(KALVORAN_RUN_PATH) + "'";
    for (const auto& argument : arguments) command += " '" + argument + "'";
    const std::string out = dir_ / "stdout.txt";
    const std::string err = dir_ / "stderr.txt";
    const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
#ifdef _WIN32
    const int exitCode = status;
#else
    // On POSIX the status is an encoded word and not the exit code itself. A shell ended by a
    // signal has no exit code and gives -1, which none of the tests expects.
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    // Both files are read at once because the next Run in the same test writes over them.
    return {exitCode, ReadFile(out), ReadFile(err)};
  }

  testing::TempDir dir_;
};

TEST_F(KalvoranRun, ConvertsWithTheGivenSettingsAndPrintsTheLog) {
  const std::string input = dir_ / "PL2009.DAT";
  const std::string target = dir_ / "ziel";
  std::filesystem::create_directory(target);
  // The eight digits at offset 78 are a cent amount: with --euro, 00012345 comes out as 000123,45,
  // which the last check of this test looks for.
  const std::string record0 = testing::PriceRecord(166, 0, "07").replace(78, 8, "00012345");
  // A second group, so that --split has to write two target files, _07 and _12, with one line
  // each.
  const std::string record1 = testing::PriceRecord(166, 1, "12");
  testing::WriteFile(input, record0 + "\r\n" + record1 + "\r\n");

  // The inputs follow the --. The empty last one is logged as unknown, yet the run still ends with
  // "Job done!" and exit code 0.
  const Result result = Run({"--suffix", "txt", "--eol", "lfcr", "--euro", "--split", "--target",
                             target, "--", input, ""});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string targetFile = target + "/PL2009.DAT_07.txt";
  EXPECT_EQ(result.out, "Datei \"" + input + "\" wird bearbeitet\n" + "Datei Format von \"" +
                            input + "\" ist PD 2009.\n" + "Schreibe Zeilen in Datei " + targetFile +
                            ".\n" + "1 Zeilen in Datei " + targetFile + " geschrieben.\n" +
                            "Schreibe Zeilen in Datei " + target + "/PL2009.DAT_12.txt.\n" +
                            "1 Zeilen in Datei " + target + "/PL2009.DAT_12.txt geschrieben.\n" +
                            "Datei \"" + input + "\" konvertiert.\n" +
                            "Datei \"\" ist unbekannt\n" + "Job done!\n");
  // The input has CR LF ends and the target LF CR, as --eol asked: the line end of the input isn't
  // carried over.
  EXPECT_EQ(ReadFile(targetFile),
            std::string(PD_2009_HEADER) + "\n\r" + testing::Formatted(record0, true) + "\n\r");
  EXPECT_NE(ReadFile(targetFile).find(";000123,45;"), std::string::npos);
}

TEST_F(KalvoranRun, ExitCodesTellHowTheRunEnded) {
  const std::string missing = dir_ / "FEHLT.DAT";
  const Result failed = Run({missing});
  EXPECT_EQ(failed.exitCode, 1);
  // The log goes to stdout and the failure to stderr; the log stops at the file that failed,
  // without "Job done!".
  EXPECT_EQ(failed.out, "Datei \"" + missing + "\" wird bearbeitet\n");
  // The system's reason ends in a letter, so the report adds the period.
  EXPECT_TRUE(failed.err.starts_with("Datei " + missing + " kann nicht ge\u00f6ffnet werden. "));
  EXPECT_TRUE(failed.err.ends_with(".\n")) << failed.err;

  // Unlike the values below, "none" gets past the argument check. The refusal comes as a log line
  // on stdout, with code 1 instead of 2.
  const Result noLineEnd = Run({"--eol", "none", missing});
  EXPECT_EQ(noLineEnd.exitCode, 1);
  EXPECT_EQ(noLineEnd.out, "Zeilenende muss CR, LF, LF/CR oder CR/LF sein\n");

  // An unknown line end, an unknown suffix, an option without its value and an unknown option.
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--eol", "crlf2"}, {"--suffix", "xls"}, {"--target"}, {"--schnell"}}) {
    const Result usage = Run(bad);
    EXPECT_EQ(usage.exitCode, 2) << bad.front();
    EXPECT_TRUE(usage.err.starts_with("usage: kalvoran-run")) << usage.err;
  }
}

}  // namespace
}  // namespace kalvoran
