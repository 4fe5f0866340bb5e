// The status line of kalvoran-run: what it says, that it makes way for the
// log, and that it shows on a terminal only, unless asked otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "price_records.h"
#include "progress_line.h"
#include "temp_dir.h"

namespace kalvoran {
namespace {

TEST(ProgressLine, SaysFileShareRateAndTimeLeft) {
  struct Case {
    RunProgress progress;
    double bytesPerSecond;
    std::string text;
  };
  const std::vector<Case> cases{
      {{1, 3, 0, 0}, 0, "Datei 1 von 3"},
      {{3, 7, 1000, 429}, 0, "Datei 3 von 7 \u00b7 42 %"},
      // Whole percents stay whole: 0.29 * 100 as a double is just below 29.
      {{1, 1, 100, 29}, 0, "Datei 1 von 1 \u00b7 29 %"},
      {{3, 7, 100'000'000, 50'000'000},
       10e6,
       "Datei 3 von 7 \u00b7 50 % \u00b7 10 MB/s \u00b7 noch 0:05"},
      {{1, 1, 1'000'000'000'000, 0},
       100e6,
       "Datei 1 von 1 \u00b7 0 % \u00b7 100 MB/s \u00b7 noch 2:46:40"},
      {{2, 2, 10, 10}, 1e6, "Datei 2 von 2 \u00b7 100 % \u00b7 1 MB/s \u00b7 noch 0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.progress, c.bytesPerSecond), c.text);
}

TEST(ProgressLine, RedrawsInPlaceAndWipesItselfAway) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ProgressLine line(out);
  const auto now = ProgressLine::Clock::now();
  line.Show({1, 2, 1000, 500}, now);
  line.Show({2, 2, 0, 0}, now);
  line.Clear();
  EXPECT_FALSE(line.Shown());
  // The second text is shorter: blanks cover the rest of the first.
  EXPECT_EQ(testing::WrittenSoFar(out),
            "\rDatei 1 von 2 \u00b7 50 %\rDatei 2 von 2       \r" + std::string(20, ' ') + "\r");
  std::fclose(out);
}

struct Started {
  std::string err;  // what reached standard error
  std::string out;
  int status = -1;
};

// kalvoran-run with standard error on a terminal (a pseudo-terminal) or on
// a pipe, standard output into a file.
Started RunWithStandardError(bool onTerminal, const std::vector<std::string>& arguments,
                             const std::string& outFile) {
  Started started;
  int reader = -1;
  int pipeEnds[2] = {-1, -1};
  pid_t child;
  if (onTerminal) {
    child = ::forkpty(&reader, nullptr, nullptr, nullptr);
  } else {
    if (::pipe(pipeEnds) != 0) return started;
    child = ::fork();
    reader = pipeEnds[0];
  }
  if (child == 0) {
    if (!onTerminal) ::dup2(pipeEnds[1], STDERR_FILENO);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    testing::BecomeProgram(KALVORAN_RUN_PATH, arguments);
  }
  if (!onTerminal) ::close(pipeEnds[1]);
  char chunk[4096];
  // A pseudo-terminal reports EIO once the program has gone.
  for (ssize_t got; (got = ::read(reader, chunk, sizeof chunk)) > 0;)
    started.err.append(chunk, got);
  ::close(reader);
  ::waitpid(child, &started.status, 0);
  started.out = testing::ReadFile(outFile);
  return started;
}

TEST(ProgressLine, ShowsOnATerminalOnlyUnlessAskedOtherwise) {
  const testing::TempDir dir;
  const std::string input = dir / "A.DAT";
  testing::WriteFile(input, testing::PriceFile(295, 3, "\r\n"));
  struct Case {
    const char* what;
    bool onTerminal;
    std::vector<std::string> options;
    bool shown;
  };
  const std::vector<Case> cases{
      {"terminal", true, {}, true},
      {"pipe", false, {}, false},
      {"pipe, --progress", false, {"--progress"}, true},
      {"terminal, --no-progress", true, {"--no-progress"}, false},
      {"terminal, --quiet", true, {"--quiet"}, false},
      {"terminal, --json", true, {"--json"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(input);
    const Started started = RunWithStandardError(c.onTerminal, arguments, dir / "out.txt");
    ASSERT_TRUE(WIFEXITED(started.status));
    EXPECT_EQ(WEXITSTATUS(started.status), 0);
    EXPECT_EQ(started.err.find("Datei 1 von 1") != std::string::npos, c.shown) << started.err;
    // The log stays clean, and the line is wiped at the end.
    EXPECT_EQ(started.out.find("Datei 1 von 1"), std::string::npos);
    if (c.shown) {
      EXPECT_TRUE(started.err.ends_with(" \r")) << started.err;
    }
  }
}

}  // namespace
}  // namespace kalvoran
