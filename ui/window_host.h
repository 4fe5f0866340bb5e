#pragma once

#include <QPointer>
#include <string>

#include "clock_throttle.h"
#include "conversion_host.h"
#include "run_share.h"

namespace kalvoran {

class TMainForm;

// The window as the conversion run sees it, for one run. The window can be
// closed while the run goes on; every widget access checks that it is there.
class WindowHost final : public ConversionHost {
 public:
  // The meter knows the sizes of the run's files, taken at its start.
  explicit WindowHost(TMainForm& form, RunShareMeter meter = {});

  bool IsChecked(SettingEntry entry) const override;
  const std::string& ZielVerzeichnis() const override;
  void SetZielVerzeichnis(const std::string& directory) override;
  void SetZielVerzeichnisCaption(const std::string& caption) override;
  void SetDropTargetEnabled(bool enabled) override;
  void SetBusyIndicatorVisible(bool visible) override;
  void AppendLog(std::string_view line) override;
  void Log(const LogEntry& entry) override;
  WayOutWords WayOutWording() const override {
    return {"ziehen Sie die Datei erneut auf den Pfeil",
            "w\u00e4hlen Sie unter \"Zielverzeichnis\" einen anderen Ordner"};
  }
  void ProcessPendingMessages() override;
  bool StopRequested() const override { return stopRequested_; }
  void WatchProgress(const RunProgress* progress) override;

  // The run stops after the record it is on.
  void RequestStop() { stopRequested_ = true; }
  // Shows the progress as it is now, without waiting for its turn.
  void ShowProgress();
  // The log line that reported the failure that ended the run; -1 for none.
  int ProblemLine() const { return problemLine_; }

 private:
  QPointer<TMainForm> form_;
  // The target directory as the run last set it, for a window that went
  // away in the middle of the run.
  std::string zielVerzeichnis_;
  // Handing pending messages to the event loop costs about as much as
  // converting a record, so after a plain record it happens only every
  // 10 ms, which keeps redraws, menus and dialogs live, with the clock read
  // every 16th record. After something the user should see at once (the
  // busy indicator, the drop area's state) it happens at the next chance:
  // that covers the start of a run. Log lines are no such change: the log
  // collects them and shows them together when the loop next runs, so a
  // run that logs a lot is not slowed to one redraw a line.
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
