// Headless driver: one drop of the given paths with the settings from the
// command line; the log goes to standard output.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "command_line.h"
#include "console_code_page.h"
#include "console_host.h"
#include "control_characters.h"
#include "conversion_run.h"
#include "exit_status.h"
#include "failure_report.h"
#include "json_lines.h"
#include "platform/process_start.h"
#include "platform/stop_request.h"
#include "platform/system_error_text.h"
#include "platform/terminal.h"
#include "running_mark.h"
#include "utf8_command_line.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace {

// The run's outcome, and the report of a failure that ended it by throwing.
struct Ending {
  kalvoran::RunOutcome outcome;
  std::string failure;
  bool known = true;  // false when the failure came before any outcome
};

Ending Run(kalvoran::ConsoleHost& host, const kalvoran::RunRequest& request) {
  try {
    return {kalvoran::DropTarget1DragDrop(host, request.paths), {}, true};
  } catch (const kalvoran::InputNotOpenedError& failure) {
    return {failure.Outcome(), kalvoran::FailureReportText(failure), true};
  } catch (const std::exception& failure) {
    return {{kalvoran::RunEnd::Failed, {}}, kalvoran::FailureReportText(failure), false};
  }
}

}  // namespace

int main(int argc, char** argv) {
  kalvoran::KeepStandardStreamsOpen();
#ifndef _WIN32
  // A reader that goes away is a write error like any other, not the end.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Its files are as much in use as the window's, for the installer.
  kalvoran::MarkProgramRunning();
  kalvoran::UseUtf8Console();
  kalvoran::RunRequest request;
  if (const std::optional<int> exitStatus =
          kalvoran::ParseCommandLine(kalvoran::Utf8Arguments(argc, argv), request)) {
    return *exitStatus;
  }

  const bool showProgress =
      request.progress == kalvoran::ProgressDisplay::Always ||
      (request.progress == kalvoran::ProgressDisplay::WhenWatched &&
       request.logStyle == kalvoran::LogStyle::Text && kalvoran::IsTerminal(stderr));
  kalvoran::ConsoleHost host(request, stdout, showProgress ? stderr : nullptr);
  kalvoran::CatchStopRequests();
  const Ending ending = Run(host, request);
  const int exitStatus = !ending.known ? kalvoran::EXIT_FAILED
                         : ending.outcome.end == kalvoran::RunEnd::Stopped
                             ? kalvoran::StopRequestStatus()
                             : kalvoran::ExitStatusOf(ending.outcome);
  // The log up to the failure comes first, also where both streams meet.
  host.Flush();
  if (!ending.failure.empty()) {
    const std::string report = kalvoran::EscapeControlCharacters(ending.failure);
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
  }
  if (request.logStyle == kalvoran::LogStyle::Json) {
    host.Write(
        kalvoran::JsonSummaryLine(ending.outcome, request.paths, exitStatus, ending.failure));
  }
  if (host.OutputError() != 0) {
    std::fprintf(stderr, "kalvoran-run: das Protokoll lie\u00df sich nicht schreiben: %s\n",
                 kalvoran::LibraryErrorText(host.OutputError()).c_str());
    return kalvoran::EXIT_FAILED;
  }
  return exitStatus;
}
