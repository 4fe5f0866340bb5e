#pragma once

#include "clock_throttle.h"
#include "run_observer.h"
#include "run_share.h"

namespace kalvoran {

class TMainForm;

// The window as the conversion run sees it, for one run: its log, its
// progress, and the event loop's turns at the run's ticks. The window stays
// until the run is over (it defers its deletion and its closing).
class WindowRunObserver final : public RunObserver {
 public:
  // The meter knows the sizes of the run's files, taken at its start.
  explicit WindowRunObserver(TMainForm& form, RunShareMeter meter = {});

  void Log(const LogEntry& entry) override;
  bool Tick() override;
  void WatchProgress(const RunProgress* progress) override;
  WayOutWords WayOutWording() const override {
    return {"ziehen Sie die Datei erneut auf den Pfeil",
            "w\u00e4hlen Sie unter \"Zielverzeichnis\" einen anderen Ordner"};
  }

  // The run stops after the record it is on.
  void RequestStop() { stopRequested_ = true; }
  // Shows the progress as it is now, without waiting for its turn.
  void ShowProgress();
  // The log line that reported the failure that ended the run; -1 for none.
  int ProblemLine() const { return problemLine_; }

 private:
  TMainForm& form_;
  // Handing pending messages to the event loop costs about as much as
  // converting a record, so after a plain record it happens only every
  // 10 ms, which keeps redraws, menus and dialogs live, with the clock read
  // every 16th tick. After something the user should see at once (the start
  // and the end of the run) it happens at the next chance. Log lines are no
  // such change: the log collects them and shows them together when the
  // loop next runs, so a run that logs a lot is not slowed to one redraw a
  // line.
  ClockThrottle messages_{std::chrono::milliseconds(10), 16};
  // The progress is shown anew a few times a second, which a reader can
  // follow, and never per record; not in a run's first moment, as most
  // runs are over by then.
  ClockThrottle progressShown_{std::chrono::milliseconds(250)};
  const RunProgress* progress_ = nullptr;
  RunShareMeter meter_;
  bool stopRequested_ = false;
  int problemLine_ = -1;
};

}  // namespace kalvoran
