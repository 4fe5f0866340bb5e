#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"
#include "line_ends.h"
#include "zielformat.h"

namespace kalvoran {

enum class LogStyle {
  Text,   // every log line, control characters escaped
  Json,   // JSON Lines: one object per log line, then a summary
  Quiet,  // only the lines that report trouble
};

// Whether a status line shows how far the run is.
enum class ProgressDisplay {
  WhenWatched,  // on a terminal, with the plain log
  Always,
  Never,
};

// What one call of kalvoran-run asks for.
struct RunRequest {
  TZielformat format{".csv", CRLF};
  std::string zielVerzeichnis;  // empty: the first file's folder
  std::vector<std::string> paths;
  LogStyle logStyle = LogStyle::Text;
  ProgressDisplay progress = ProgressDisplay::WhenWatched;
};

// What the arguments come to, before anything is printed: a run, or an end
// at once with a text for standard output (--help, --version) or standard
// error (a bad argument, named there).
struct CommandLine {
  std::optional<RunRequest> run;
  int exitStatus = EXIT_ANSWERED;  // when there is no run
  std::string output;
  std::string error;
};

// Reads the arguments (UTF-8, the program's name first). Relative paths
// come back absolute, as a drop hands them.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// ReadCommandLine, with its text printed. Returns the exit status when the
// program is to end here: 0 after --help or --version (1 when standard
// output fails), 2 after a bad argument.
std::optional<int> ParseCommandLine(const std::vector<std::string>& arguments, RunRequest& request);

// The text of --help.
std::string HelpText();

}  // namespace kalvoran
