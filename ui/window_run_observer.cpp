#include "window_run_observer.h"

#include <QCoreApplication>
#include <utility>

#include "main_form.h"

namespace kalvoran {

WindowRunObserver::WindowRunObserver(TMainForm& form, RunShareMeter meter)
    : form_(form), meter_(std::move(meter)) {}

// The log shows new lines by itself on the next turn of the event loop, so a
// line is no reason to hand the loop its messages early.
void WindowRunObserver::Log(const LogEntry& entry) {
  form_.AppendLog(entry);
  if (entry.event == LogEvent::Problem) problemLine_ = form_.LogLineCount() - 1;
}

// The progress rides on the clock reading made for the messages anyway, so
// a record costs nothing more for it.
bool WindowRunObserver::Tick() {
  if (!messages_.ShouldReadClock()) return stopRequested_;
  const ClockThrottle::Clock::time_point now = ClockThrottle::Clock::now();
  if (!messages_.Due(now)) return stopRequested_;
  if (progress_ && progressShown_.Due(now)) {
    ShowProgress();
    progressShown_.Happened(now);
  }
  QCoreApplication::processEvents();
  messages_.Happened(ClockThrottle::Clock::now());
  return stopRequested_;
}

void WindowRunObserver::WatchProgress(const RunProgress* progress) {
  progress_ = progress;
  if (progress) {
    progressShown_.Happened(ClockThrottle::Clock::now());
    form_.StartRunProgress();
  } else {
    form_.EndRunProgress();
  }
  messages_.Hurry();
}

void WindowRunObserver::ShowProgress() {
  if (!progress_ || progress_->file == 0) return;
  form_.ShowRunProgress(*progress_, meter_.Of(*progress_));
}

}  // namespace kalvoran
