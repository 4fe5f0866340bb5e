/*
 * Sends failures to the observer as log entries: one problem line for the failure itself, and one
 * line for each path left untreated.
 */
#include "failure_log.h"

#include "failure_line.h"

namespace kalvoran {

RunFailure LogFailure(RunObserver& observer, const std::exception& failure,
                      const std::string& input, std::string_view outcome) {
  RunFailure told = DescribeFailure(failure, input);
  told.line = ProblemLine(failure, outcome, observer.WayOutWording());
  LogEntry entry(LogEvent::Problem, told.line, input);
  entry.cause = told.cause;
  // A failure of the input needs no such field, since the entry already carries the input's path.
  if (told.role == FileRole::Target) entry.target = told.file;
  observer.Log(entry);
  return told;
}

void LogNotTreated(RunObserver& observer, std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    observer.Log(
        LogEntry(LogEvent::NotTreated, "Datei \"" + path + "\" wird nicht bearbeitet.", path));
  }
}

}  // namespace kalvoran
