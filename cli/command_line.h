#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "conversion_host.h"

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
  std::map<SettingEntry, bool> checked{{SettingEntry::mi_CSV, true}, {SettingEntry::mi_CRLF, true}};
  std::string zielVerzeichnis;  // empty: the first file's folder
  std::vector<std::string> paths;
  LogStyle logStyle = LogStyle::Text;
  ProgressDisplay progress = ProgressDisplay::WhenWatched;
};

// Reads the arguments (UTF-8, the program's name first). Returns the exit
// status when the program is to end here: 0 after --help or --version,
// which go to standard output (1 when that output fails), and 2 after a bad
// argument, which is named on standard error. Relative paths come back
// absolute, as a drop hands them.
std::optional<int> ParseCommandLine(const std::vector<std::string>& arguments, RunRequest& request);

// The text of --help.
std::string HelpText();

}  // namespace kalvoran
