// Headless driver: one drop of the given paths with the settings from the
// command line; the log goes to standard output.
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_host.h"
#include "conversion_run.h"
#include "failure_report.h"

namespace {

using kalvoran::SettingEntry;

// SetLineEnd and ParseArguments accept exactly these options; main prints this text and exits with
// 2 when they refuse one. It is handed on through data(), which works only because the view covers
// a whole, null-terminated literal.
constexpr std::string_view kUsage =
    "usage: kalvoran-run [--suffix csv|txt] [--eol crlf|lf|cr|lfcr|none] [--euro] "
    "[--split] [--target DIR] [--] PATH...\n";

// Answers the run's questions from the command-line settings and sends its log lines to standard
// output. The calls that concern a window do nothing, and there is no event loop to serve.
class ConsoleHost final : public kalvoran::ConversionHost {
 public:
  // Starts as CSV with CRLF line ends. An entry missing from the map counts as unchecked, so the
  // other settings are off until an option sets them.
  std::map<SettingEntry, bool> checked{{SettingEntry::mi_CSV, true}, {SettingEntry::mi_CRLF, true}};
  std::string zielVerzeichnis;
  bool jobDone = false;

  bool IsChecked(SettingEntry entry) const override {
    const auto found = checked.find(entry);
    return found != checked.end() && found->second;
  }
  std::string ZielVerzeichnis() const override { return zielVerzeichnis; }
  void SetZielVerzeichnis(const std::string& directory) override { zielVerzeichnis = directory; }
  void SetZielverzeichnisCaption(const std::string&) override {}
  void SetDropTargetEnabled(bool) override {}
  void SetBusyIndicatorVisible(bool) override {}
  void AppendLog(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Assigned for every line, so only the last one counts: any line logged after "Job done!"
    // turns it back to false, and main then exits with 1.
    jobDone = line == "Job done!";
  }
  void ProcessPendingMessages() override {}
};

// Writes all four line-end entries, so at most one stays checked: "lf" checks mi_LF and clears the
// default mi_CRLF, while "none" clears all four. An unknown name is refused before the host is
// changed.
bool SetLineEnd(ConsoleHost& host, std::string_view name) {
  const std::map<std::string_view, SettingEntry> entries{{"crlf", SettingEntry::mi_CRLF},
                                                         {"lf", SettingEntry::mi_LF},
                                                         {"cr", SettingEntry::mi_CR},
                                                         {"lfcr", SettingEntry::mi_LFCR}};
  if (name != "none" && !entries.contains(name)) return false;
  for (const auto& [entryName, entry] : entries) host.checked[entry] = entryName == name;
  return true;
}

// Fills host and paths; false on arguments that make no sense.
bool ParseArguments(int argc, char** argv, ConsoleHost& host, std::vector<std::string>& paths) {
  bool optionsOver = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // An option that needs a value but stands last matches no branch below and ends in the
    // refusal, so argv is not read past its end.
    const bool hasValue = i + 1 < argc;
    // After "--" everything is a path, even a name such as "--euro". A single dash never starts an
    // option.
    if (optionsOver || !argument.starts_with("--")) {
      paths.emplace_back(argument);
    } else if (argument == "--") {
      optionsOver = true;
    } else if (argument == "--euro") {
      host.checked[SettingEntry::mi_EURO] = true;
    } else if (argument == "--split") {
      host.checked[SettingEntry::mi_HWG_Trennen] = true;
    } else if (argument == "--suffix" && hasValue) {
      const std::string_view suffix = argv[++i];
      if (suffix != "csv" && suffix != "txt") return false;
      host.checked[SettingEntry::mi_CSV] = suffix == "csv";
    } else if (argument == "--eol" && hasValue) {
      if (!SetLineEnd(host, argv[++i])) return false;
    } else if (argument == "--target" && hasValue) {
      host.zielVerzeichnis = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ConsoleHost host;
  std::vector<std::string> paths;
  if (!ParseArguments(argc, argv, host, paths)) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  try {
    kalvoran::DropTarget1DragDrop(host, paths);
  } catch (const std::exception& failure) {
    // Pushes out the buffered log first, so that the failure text follows it when both streams go
    // to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", kalvoran::FailureReportText(failure).c_str());
    return 1;
  }
  return host.jobDone ? 0 : 1;
}
