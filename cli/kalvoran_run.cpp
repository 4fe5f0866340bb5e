// Headless driver: one drop of the given paths with the settings from the
// command line; the log goes to standard output.
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "command_line.h"
#include "console_host.h"
#include "control_characters.h"
#include "conversion_run.h"
#include "failure_report.h"
#include "utf8_command_line.h"

#ifndef _WIN32
#include <csignal>
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
  // A reader that goes away is a write error like any other, not the end.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  kalvoran::UseUtf8Console();
  kalvoran::RunRequest request;
  if (const std::optional<int> exitStatus =
          kalvoran::ParseCommandLine(kalvoran::Utf8Arguments(argc, argv), request)) {
    return *exitStatus;
  }

  kalvoran::ConsoleHost host(request.checked, request.zielVerzeichnis);
  int exitStatus = 0;
  try {
    kalvoran::DropTarget1DragDrop(host, request.paths);
    exitStatus = host.JobDone() ? 0 : 1;
  } catch (const std::exception& failure) {
    const std::string report =
        kalvoran::EscapeControlCharacters(kalvoran::FailureReportText(failure));
    std::fprintf(stderr, "%s\n", report.c_str());
    exitStatus = 1;
  }
  if (host.OutputError() != 0) {
    std::fprintf(stderr, "kalvoran-run: cannot write the log to standard output: %s\n",
                 std::strerror(host.OutputError()));
    return 1;
  }
  return exitStatus;
}
