#pragma once

#include "failure_line.h"
#include "log_entry.h"
#include "run_progress.h"

namespace kalvoran {

// What a front end learns of a run while it goes on: its log, its progress,
// and a tick at the points where the run lets the front end's pending work
// happen. The window shows them with its widgets, the driver on its
// streams, the tests record them.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // One line at the end of the log, with what the line says.
  virtual void Log(const LogEntry& entry) = 0;
  // Before every path, after every record written and after the records of
  // every file. True makes the run stop at the next point where it can,
  // putting nothing in place for the file it was converting.
  virtual bool Tick() = 0;
  // The run's progress, valid until the same call with nullptr at the end
  // of the run; an observer that shows none keeps this default.
  virtual void WatchProgress(const RunProgress* /*progress*/) {}
  // How the log tells the user to try again after a failure, in the terms
  // of this front end's controls.
  virtual WayOutWords WayOutWording() const {
    return {"versuchen Sie es erneut", "w\u00e4hlen Sie einen anderen Zielordner"};
  }
};

}  // namespace kalvoran
