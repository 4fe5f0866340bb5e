// Headless driver: one drop of the given paths with the settings from the
// command line; the log goes to standard output.
#include <cstdio>
#include <optional>

#include "command_line.h"
#include "console_code_page.h"
#include "console_run.h"
#include "process_start.h"
#include "stop_request.h"
#include "terminal.h"
#include "utf8_command_line.h"

int main(int argc, char** argv) {
  kalvoran::StartProcess();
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
  kalvoran::CatchStopRequests();
  const int exitStatus =
      kalvoran::RunOnConsole(request, stdout, stderr, showProgress ? stderr : nullptr);
  std::fflush(nullptr);
  kalvoran::QuitIfRequested();
  return exitStatus;
}
