#include "window_host.h"

#include <QCoreApplication>
#include <utility>

#include "main_form.h"

namespace kalvoran {

WindowHost::WindowHost(TMainForm& form, RunShareMeter meter)
    : form_(&form), meter_(std::move(meter)) {}

bool WindowHost::IsChecked(SettingEntry entry) const { return form_ && form_->IsChecked(entry); }

const std::string& WindowHost::ZielVerzeichnis() const {
  return form_ ? form_->ZielVerzeichnis() : zielVerzeichnis_;
}

void WindowHost::SetZielVerzeichnis(const std::string& directory) {
  zielVerzeichnis_ = directory;
  if (form_) form_->SetZielVerzeichnis(directory);
}

void WindowHost::SetZielVerzeichnisCaption(const std::string& caption) {
  if (form_) form_->SetZielVerzeichnisCaption(QString::fromStdString(caption));
}

void WindowHost::SetDropTargetEnabled(bool enabled) {
  if (form_) form_->SetDropTargetEnabled(enabled);
  messages_.Hurry();
}

void WindowHost::SetBusyIndicatorVisible(bool visible) {
  if (form_) form_->SetBusyIndicatorVisible(visible);
  messages_.Hurry();
}

// The log shows new lines by itself on the next turn of the event loop, so a
// line is no reason to hand the loop its messages early.
void WindowHost::AppendLog(std::string_view line) {
  if (form_) form_->AppendLog(line);
}

void WindowHost::Log(const LogEntry& entry) {
  if (form_) form_->AppendLog(entry);
  if (entry.event == LogEvent::Problem && form_) problemLine_ = form_->LogLineCount() - 1;
}

// The progress rides on the clock reading made for the messages anyway, so
// a record costs nothing more for it.
void WindowHost::ProcessPendingMessages() {
  if (!messages_.ShouldReadClock()) return;
  const ClockThrottle::Clock::time_point now = ClockThrottle::Clock::now();
  if (!messages_.Due(now)) return;
  if (progress_ && progressShown_.Due(now)) {
    ShowProgress();
    progressShown_.Happened(now);
  }
  QCoreApplication::processEvents();
  messages_.Happened(ClockThrottle::Clock::now());
}

void WindowHost::WatchProgress(const RunProgress* progress) {
  progress_ = progress;
  if (progress) progressShown_.Happened(ClockThrottle::Clock::now());
  if (!form_) return;
  if (progress) {
    form_->StartRunProgress();
  } else {
    form_->EndRunProgress();
  }
  messages_.Hurry();
}

void WindowHost::ShowProgress() {
  if (!progress_ || progress_->file == 0) return;
  const RunShare share = meter_.Of(*progress_);
  if (form_) form_->ShowRunProgress(*progress_, share);
}

}  // namespace kalvoran
