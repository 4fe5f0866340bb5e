#include "console_run.h"

#include <exception>
#include <string>

#include "console_host.h"
#include "control_characters.h"
#include "conversion_run.h"
#include "exit_status.h"
#include "failure_report.h"
#include "json_lines.h"
#include "platform/stop_request.h"
#include "platform/system_error_text.h"

namespace kalvoran {
namespace {

// The run's outcome, and the report of a failure that ended it by throwing.
struct Ending {
  RunOutcome outcome;
  std::string failure;
  bool known = true;  // false when the failure came before any outcome
};

Ending Run(ConsoleHost& host, const RunRequest& request) {
  try {
    return {DropTarget1DragDrop(host, request.paths), {}, true};
  } catch (const InputNotOpenedError& failure) {
    return {failure.Outcome(), FailureReportText(failure), true};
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
    return EXIT_FAILED;
  }
  return exitStatus;
}

}  // namespace kalvoran
