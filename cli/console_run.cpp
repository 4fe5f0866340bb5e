#include "console_run.h"

#include <exception>
#include <string>
#include <utility>

#include "console_host.h"
#include "control_characters.h"
#include "conversion_run.h"
#include "exit_status.h"
#include "failure_log.h"
#include "failure_report_text.h"
#include "json_lines.h"
#include "platform/folder_creation.h"
#include "platform/system_error_text.h"
#include "stop_request.h"

namespace kalvoran {
namespace {

// The run's outcome, and the report of a failure that ended it by throwing.
struct Ending {
  RunOutcome outcome;
  std::string failure;
  bool known = true;  // false when the failure came before any outcome
};

// A target folder named on the command line is made when it is missing, as
// a scheduled job meets it on its first run. When it cannot be made, the run
// ends before its first path, as a failure, with every path named.
bool PrepareTargetFolder(ConsoleHost& host, const RunRequest& request, RunOutcome& outcome) {
  const std::string& folder = request.zielVerzeichnis;
  if (folder.empty()) return true;
  const SystemResult<bool> created = CreateFolders(folder);
  if (created) {
    if (*created) {
      const std::string line = "Zielverzeichnis \"" + folder + "\" wurde angelegt.";
      LogEntry entry(LogEvent::FolderCreated, line);
      entry.target = folder;
      host.Log(entry);
    }
    return true;
  }
  const SystemError& error = created.Error();
  RunFailure& failure = outcome.failure.emplace();
  failure.cause = error.cause;
  failure.file = folder;
  failure.role = FileRole::Target;
  failure.line = "Wir haben ein Problem: Zielverzeichnis \"" + folder +
                 "\" l\u00e4sst sich nicht anlegen. " + error.message +
                 (error.message.ends_with('.') ? " " : ". ") +
                 "Legen Sie es selbst an oder w\u00e4hlen Sie mit --target einen anderen Ordner; "
                 "dann starten Sie kalvoran-run erneut.";
  LogEntry entry(LogEvent::Problem, failure.line);
  entry.target = folder;
  entry.cause = failure.cause;
  host.Log(entry);
  LogNotTreated(host, request.paths);
  outcome.end = RunEnd::Failed;
  return false;
}

Ending Run(ConsoleHost& host, const RunRequest& request) {
  try {
    RunOutcome notStarted;
    if (!PrepareTargetFolder(host, request, notStarted)) return {std::move(notStarted), {}, true};
    return {ConvertPaths(request.format, host, request.paths, host), {}, true};
  } catch (const std::exception& failure) {
    return {{RunEnd::Failed, {}}, FailureReportText(failure), false};
  }
}

}  // namespace

int RunOnConsole(const RunRequest& request, std::FILE* out, std::FILE* err, std::FILE* status) {
  ConsoleHost host(request, out, status);
  const Ending ending = Run(host, request);
  const int exitStatus = !ending.known                           ? EXIT_FAILED
                         : ending.outcome.end == RunEnd::Stopped ? StopRequestStatus()
                                                                 : ExitStatusOf(ending.outcome);
  // The log up to the failure comes first, also where both streams meet.
  host.Flush();
  if (!ending.failure.empty()) {
    const std::string report = EscapeControlCharacters(ending.failure);
    std::fprintf(err, "%s\n", report.c_str());
    std::fflush(err);
  }
  if (request.logStyle == LogStyle::Json) {
    host.Write(JsonSummaryLine(ending.outcome, request.paths, exitStatus, ending.failure));
  }
  if (host.OutputError() != 0) {
    std::fprintf(err, "kalvoran-run: das Protokoll lie\u00df sich nicht schreiben: %s\n",
                 LibraryErrorText(host.OutputError()).c_str());
    // After a hangup the terminal that took the log is gone: the stop is
    // what the status tells.
    return exitStatus == EXIT_HANGUP ? EXIT_HANGUP : EXIT_FAILED;
  }
  return exitStatus;
}

}  // namespace kalvoran
