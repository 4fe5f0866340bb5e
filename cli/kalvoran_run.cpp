// Headless driver: one drop of the given paths with the settings from the
// command line; the log goes to standard output.
#include <cstdio>
#include <optional>

#include "command_line.h"
#include "console_code_page.h"
#include "console_run.h"
#include "platform/process_start.h"
#include "platform/stop_request.h"
#include "platform/terminal.h"
#include "running_mark.h"
#include "utf8_command_line.h"

#ifndef _WIN32
#include <csignal>
#endif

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
  kalvoran::CatchStopRequests();
  kalvoran::TurnFileSizeLimitIntoErrors();
  const int exitStatus =
      kalvoran::RunOnConsole(request, stdout, stderr, showProgress ? stderr : nullptr);
  std::fflush(nullptr);
  kalvoran::QuitIfRequested();
  return exitStatus;
}
