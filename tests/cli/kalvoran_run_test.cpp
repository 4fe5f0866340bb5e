// Drives the built kalvoran-run binary end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
    command.append(stdoutRedirect.empty() ? " >" + Quoted(out) : " " + stdoutRedirect)
        .append(" 2>")
        .append(Quoted(err));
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
  // The console's text mode ends the log lines with CR LF.
  static std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
  }
#else
  static std::string Quoted(const std::string& text) { return "'" + text + "'"; }
  static std::string ProgramPath() { return std::filesystem::absolute(KALVORAN_RUN_PATH).string(); }
#endif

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

  EXPECT_EQ(result.exitCode, 0) << result.err;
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

TEST_F(KalvoranRun, ExitCodesTellHowTheRunEnded) {
  const std::string missing = dir_ / "FEHLT.DAT";
  const Result failed = Run({missing});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "Datei \"" + missing + "\" wird bearbeitet\n");
  // The system's reason ends in a letter, so the report adds the period.
  EXPECT_TRUE(failed.err.starts_with("Datei " + missing + " kann nicht ge\u00f6ffnet werden. "));
  EXPECT_TRUE(failed.err.ends_with(".\n")) << failed.err;

  const Result noLineEnd = Run({"--eol", "none", missing});
  EXPECT_EQ(noLineEnd.exitCode, 1);
  EXPECT_EQ(noLineEnd.out, "Zeilenende muss CR, LF, LF/CR oder CR/LF sein\n");
}

// The conventions of a command-line tool, one row each: what goes to which
// stream, the exit status, and that every error names its argument.
TEST_F(KalvoranRun, FollowsTheCommandLineConventions) {
  const std::string input = dir_ / "PL2012.DAT";
  testing::WriteFile(input, testing::PriceFile(295, 1, "\r\n"));
  const std::string target = dir_ / "ziel";
  std::filesystem::create_directory(target);
  const auto contains = [](std::string part) {
    return [part](const std::string& text) { return text.find(part) != std::string::npos; };
  };
  const auto empty = [](const std::string& text) { return text.empty(); };
  const auto errorNaming = [](std::string argument) {
    return [argument](const std::string& text) {
      return text.starts_with("kalvoran-run: ") && text.find(argument) != std::string::npos;
    };
  };
  const auto helpText = [](const std::string& text) {
    for (const char* option : {"Usage: kalvoran-run", "-h,--help", "--version", "--suffix", "--eol",
                               "--euro", "--split", "--target", "PATH"}) {
      if (text.find(option) == std::string::npos) return false;
    }
    return true;
  };
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::function<bool(const std::string&)> out;
    std::function<bool(const std::string&)> err;
  };
  const std::vector<Case> cases{
      {{"--help"}, 0, helpText, empty},
      {{"-h"}, 0, helpText, empty},
      {{"--version"},
       0,
       [](const std::string& text) { return text.starts_with("kalvoran-run "); },
       empty},
      {{}, 2, empty, errorNaming("PATH")},
      {{"--bogus", input}, 2, empty, errorNaming("--bogus")},
      {{"--eol", "CRLF", input}, 2, empty, errorNaming("CRLF")},
      {{"--suffix=xls", input}, 2, empty, errorNaming("xls")},
      {{input, "--target"}, 2, empty, errorNaming("--target")},
      {{"-"}, 2, empty, errorNaming("standard input")},
      {{"--suffix=txt", "--eol=lf", "--target=" + target, "--split", "--", input},
       0,
       contains("Schreibe Zeilen in Datei " + (dir_ / "ziel/PL2012.DAT_07.txt") + ".\n"),
       empty},
  };
  for (const Case& test : cases) {
    std::string shown;
    for (const auto& argument : test.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const Result result = Run(test.arguments);
    EXPECT_EQ(result.exitCode, test.exitCode);
    EXPECT_TRUE(test.out(result.out)) << result.out;
    EXPECT_TRUE(test.err(result.err)) << result.err;
  }
  EXPECT_TRUE(std::filesystem::exists(testing::NativePath(dir_ / "ziel/PL2012.DAT_07.txt")));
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

// Bytes of a record reach the log; a terminal must see them as text.
TEST_F(KalvoranRun, ControlCharactersInTheLogAreEscaped) {
  std::string broken = testing::PriceRecord(295, 1);
  // 0x81 has no character in Windows-1252 and stays the control U+0081.
  broken.replace(10, 8, "\x1b]0;x\x07\x7f\x81");
  const std::string input = dir_ / "PL2012.DAT";
  testing::WriteFile(input, testing::PriceRecord(295, 0) + "\r\n" + broken + "X\n" +
                                testing::PriceRecord(295, 2) + "\r\n");

  const Result result = Run({input});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string shown = broken;
  shown.replace(10, 8, "\\x1b]0;x\\x07\\x7f\\u0081");
  EXPECT_NE(result.out.find("\nZeile: \"" + shown + "X\\n\n"), std::string::npos) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 8) << result.out;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
}

#ifndef _WIN32
TEST_F(KalvoranRun, NamesCannotForgeLogLines) {
  const std::string input = dir_ / "A\nJob done!\n\x1b[2J.DAT";
  testing::WriteFile(input, testing::PriceFile(295, 1, "\r\n"));

  const Result result = Run({input});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 6) << result.out;
  EXPECT_NE(result.out.find("A\\nJob done!\\n\\x1b[2J.DAT"), std::string::npos) << result.out;
}

// A full disk or a reader that has gone away must not pass for success.
TEST_F(KalvoranRun, LogThatCannotBeWrittenEndsWithExitOne) {
  const std::string input = dir_ / "A.DAT";
  testing::WriteFile(input, testing::PriceFile(295, 1, "\r\n"));
  for (const char* redirect : {">/dev/full", ">&-"}) {
    const Result result = Run({input}, {}, redirect);
    EXPECT_EQ(result.exitCode, 1) << redirect;
    EXPECT_TRUE(result.err.starts_with("kalvoran-run: cannot write the log")) << result.err;
    EXPECT_TRUE(std::filesystem::exists(input + ".csv"));
    std::filesystem::remove(input + ".csv");
  }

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
