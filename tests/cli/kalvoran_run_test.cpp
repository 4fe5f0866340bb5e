// Drives the built kalvoran-run binary end to end, for what only a process
// shows: exit statuses, streams, and the files a run leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform/path_rules.h"
#include "price_records.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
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
  // Arguments are quoted for the shell; none of ours holds a quote. From
  // workingDir when given, else from the test's own folder.
  Result Run(const std::vector<std::string>& arguments, const std::string& workingDir = {},
             const std::string& stdoutRedirect = {}) {
    std::string command = Quoted(ProgramPath());
    for (const auto& argument : arguments) command.append(" ").append(Quoted(argument));
    const std::string out = dir_ / "stdout.txt";
    const std::string err = dir_ / "stderr.txt";
    testing::WriteFile(out, "");
    command.append(stdoutRedirect.empty() ? " >" + Quoted(out) : " " + stdoutRedirect);
    if (stdoutRedirect.find("2>") == std::string::npos) command.append(" 2>").append(Quoted(err));
#ifdef _WIN32
    if (!workingDir.empty()) command = "cd /d " + Quoted(workingDir) + " && " + command;
    // cmd.exe drops the outer quotes of a command line that begins with one.
    const int exitCode = std::system(("\"" + command + "\"").c_str());
    return {exitCode, WithoutCarriageReturns(ReadFile(out)), WithoutCarriageReturns(ReadFile(err))};
#else
    if (!workingDir.empty()) command = "cd " + Quoted(workingDir) + " && " + command;
    const int status = std::system(command.c_str());
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {exitCode, ReadFile(out), ReadFile(err)};
#endif
  }

#ifdef _WIN32
  static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
  // cmd.exe takes no slashes in a program's path.
  static std::string ProgramPath() {
    std::string path = std::filesystem::absolute(KALVORAN_RUN_PATH).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
#else
  static std::string Quoted(const std::string& text) { return "'" + text + "'"; }
  static std::string ProgramPath() { return std::filesystem::absolute(KALVORAN_RUN_PATH).string(); }
#endif
  // The console's text mode ends the log lines with CR LF on Windows.
  static std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
  }

  testing::TempDir dir_;
};

TEST_F(KalvoranRun, ConvertsWithTheGivenSettingsAndPrintsTheLog) {
  const std::string input = dir_ / "PL2009.DAT";
  const std::string target = dir_ / "ziel";
  std::filesystem::create_directory(target);
  const std::string record0 = testing::PriceRecord(166, 0, "07").replace(78, 8, "00012345");
  const std::string record1 = testing::PriceRecord(166, 1, "12");
  testing::WriteFile(input, record0 + "\r\n" + record1 + "\r\n");

  const Result result = Run({"--suffix", "txt", "--eol", "lfcr", "--euro", "--split", "--target",
                             target, "--", input, ""});

  // The empty name is not converted.
  EXPECT_EQ(result.exitCode, 3) << result.err;
  const std::string completedTarget = target + DirectorySeparator(NATIVE_PATH_STYLE);
  const std::string targetFile = completedTarget + "PL2009.DAT_07.txt";
  EXPECT_EQ(result.out, "Datei \"" + input + "\" wird bearbeitet\n" + "Datei Format von \"" +
                            input + "\" ist PD 2009.\n" + "Schreibe Zeilen in Datei " + targetFile +
                            ".\n" + "1 Zeilen in Datei " + targetFile + " geschrieben.\n" +
                            "Schreibe Zeilen in Datei " + completedTarget + "PL2009.DAT_12.txt.\n" +
                            "1 Zeilen in Datei " + completedTarget +
                            "PL2009.DAT_12.txt geschrieben.\n" + "Datei \"" + input +
                            "\" konvertiert.\n" + "Datei \"\" ist unbekannt\n" + "Job done!\n");
  EXPECT_EQ(ReadFile(targetFile),
            std::string(PD_2009_HEADER) + "\n\r" + testing::Formatted(record0, true) + "\n\r");
  EXPECT_NE(ReadFile(targetFile).find(";000123,45;"), std::string::npos);
}

// One row per way a run can end; the status comes from what became of the
// paths, never from the wording of the log.
TEST_F(KalvoranRun, ExitStatusTellsHowTheRunEnded) {
  const std::string clean = dir_ / "A.DAT";
  testing::WriteFile(clean, testing::PriceFile(295, 2, "\r\n"));
  const std::string shortFile = dir_ / "KURZ.DAT";
  testing::WriteFile(shortFile, "kurz");
  const std::string folder = dir_ / "ordner";
  std::filesystem::create_directory(folder);
  const std::string record = testing::PriceRecord(166, 0);
  const std::string shifted = dir_ / "VERSCHOBEN.DAT";
  testing::WriteFile(shifted, record + "\r\n" + record + "\n" + record + "\r\n");
  const std::string tail = dir_ / "REST.DAT";
  testing::WriteFile(tail, record + "\r\n" + record + "\r\nAB");
  // A folder where the target would go.
  const std::string blocked = dir_ / "besetzt";
  std::filesystem::create_directories(std::filesystem::path(blocked) / "A.DAT.csv");
  const std::string missing = dir_ / "FEHLT.DAT";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
  };
  const std::vector<Case> cases{
      {"clean", {clean, clean}, 0},
      {"not a price file", {clean, shortFile}, 3},
      {"folder", {folder, clean}, 3},
      {"empty name", {clean, ""}, 3},
      {"shifted record", {shifted}, 3},
      {"tail", {tail}, 3},
      {"target folder made on the way", {"--target", dir_ / "neu/ziel", clean}, 0},
      {"target folder that cannot be made", {"--target", shortFile + "/ziel", clean}, 1},
      {"failure in the records", {"--target", blocked, clean}, 1},
      {"input that cannot be opened", {clean, missing}, 1},
      {"no line end", {"--eol", "none", clean}, 1},
      {"bad argument", {"--bogus", clean}, 2},
      {"empty value", {"--target=", clean, clean}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.arguments).exitCode, c.exitStatus);
  }
}

TEST_F(KalvoranRun, InputThatCannotBeOpenedIsReportedAfterTheLog) {
  const std::string done = dir_ / "A.DAT";
  testing::WriteFile(done, testing::PriceFile(295, 1, "\r\n"));
  const std::string missing = dir_ / "FEHLT.DAT";
  const std::string both = dir_ / "both.txt";

  const Result failed = Run({done, missing, done}, {}, std::string(">") + Quoted(both) + " 2>&1");

  EXPECT_EQ(failed.exitCode, 1);
  const std::string log = WithoutCarriageReturns(ReadFile(both));
  // Every log line up to the failure, then the report.
  const std::string expectedStart = "Datei \"" + done + "\" wird bearbeitet\n";
  EXPECT_TRUE(log.starts_with(expectedStart)) << log;
  const std::string lastLogLine = "Datei \"" + missing + "\" wird bearbeitet\n";
  const std::size_t at = log.find(lastLogLine);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(at), '\n'), 5);
  // The failure is a line of the log like any other, then the path the run
  // did not reach; nothing more follows on the error stream.
  const std::string rest = log.substr(at + lastLogLine.size());
  EXPECT_TRUE(rest.starts_with("Wir haben ein Problem: Datei " + missing +
                               " kann nicht ge\u00f6ffnet werden. "))
      << log;
  EXPECT_TRUE(rest.ends_with("; dann starten Sie kalvoran-run erneut.\nDatei \"" + done +
                             "\" wird nicht bearbeitet.\n"))
      << rest;
  EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 2) << rest;
}

// What only the process shows of the arguments (the table of them is read
// in process): which stream their text goes to, and the exit status.
TEST_F(KalvoranRun, ArgumentsThatEndTheProgramUseTheRightStream) {
  const std::string input = dir_ / "PL2012.DAT";
  testing::WriteFile(input, testing::PriceFile(295, 1, "\r\n"));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases{
      {{"--help"}, 0, HelpText(), ""},
      {{"--version"}, 0, ReadCommandLine({"kalvoran-run", "--version"}).output, ""},
      {{"--bogus", input},
       2,
       "",
       "kalvoran-run: unbekannte Option --bogus\nMehr dazu: kalvoran-run --help\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments.front());
    const Result result = Run(test.arguments);
    EXPECT_EQ(result.exitCode, test.exitCode);
    EXPECT_EQ(result.out, test.out);
    EXPECT_EQ(result.err, test.err);
  }
  EXPECT_FALSE(std::filesystem::exists(testing::NativePath(input + ".csv")));
}

// The first file fixes the target folder however the files are named.
TEST_F(KalvoranRun, RelativePathsAreMadeAbsoluteFirst) {
  std::filesystem::create_directory(dir_.Path() / "sub");
  testing::WriteFile(dir_ / "A.DAT", testing::PriceFile(295, 1, "\r\n"));
  testing::WriteFile(dir_ / "sub/B.DAT", testing::PriceFile(295, 1, "\r\n"));

  const Result result = Run({"A.DAT", "sub/B.DAT", "A.DAT"}, dir_.Path().string());

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("Datei \"" + (dir_ / "sub/B.DAT") + "\" wird bearbeitet"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(std::filesystem::exists(testing::NativePath(dir_ / "B.DAT.csv")));
  EXPECT_FALSE(std::filesystem::exists(testing::NativePath(dir_ / "sub/A.DAT.csv")));
}

#ifndef _WIN32
// Started with standard input, output and error closed, as some schedulers
// start jobs: no target takes the place of the console, so the log goes
// nowhere and every target holds exactly its lines.
TEST_F(KalvoranRun, ClosedStandardStreamsReachNoTarget) {
  const std::string input = dir_ / "A.DAT";
  testing::WriteFile(input, testing::PriceFile(295, 3, "\r\n"));
  ASSERT_EQ(Run({"--split", input}).exitCode, 0);
  const std::string expected = ReadFile(input + "_07.csv");
  ASSERT_FALSE(expected.empty());
  std::filesystem::remove(input + "_07.csv");

  const Result result = Run({"--split", input}, {}, "<&- >&- 2>&-");

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(input + "_07.csv"), expected);
}

// A full disk or a reader that has gone away must not pass for success.
TEST_F(KalvoranRun, LogThatCannotBeWrittenEndsWithExitOne) {
  const std::string input = dir_ / "A.DAT";
  testing::WriteFile(input, testing::PriceFile(295, 1, "\r\n"));
  for (const std::string option : {"--help", "--version"}) {
    EXPECT_EQ(Run({option}, {}, ">/dev/full").exitCode, 1) << option;
  }
  const Result result = Run({input}, {}, ">/dev/full");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.err.starts_with("kalvoran-run: das Protokoll lie\u00df sich nicht schreiben"))
      << result.err;
  EXPECT_TRUE(std::filesystem::exists(input + ".csv"));
  std::filesystem::remove(input + ".csv");

  // A pipe whose reader is gone: without SIGPIPE ignored the program dies.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    const std::string program = ProgramPath();
    ::execl(program.c_str(), program.c_str(), input.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}
#endif

}  // namespace
}  // namespace kalvoran
