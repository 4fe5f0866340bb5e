#include "window_host.h"

#include <QCoreApplication>

#include "busy_indicator.h"
#include "drop_target.h"
#include "log_memo.h"
#include "main_form.h"
#include "settings_menu.h"

namespace kalvoran {

WindowHost::WindowHost(TMainForm& form) : form_(&form) {}

bool WindowHost::IsChecked(SettingEntry entry) const {
  return form_ && form_->MainMenu->IsChecked(entry);
}

const std::string& WindowHost::ZielVerzeichnis() const { return kalvoran::ZielVerzeichnis; }

void WindowHost::SetZielVerzeichnis(const std::string& directory) {
  kalvoran::ZielVerzeichnis = directory;
}

void WindowHost::SetZielverzeichnisCaption(const std::string& caption) {
  if (form_) form_->MainMenu->ShowZielverzeichnis(QString::fromStdString(caption));
}

void WindowHost::SetDropTargetEnabled(bool enabled) {
  if (form_) form_->DropTarget1->setEnabled(enabled);
  throttle_.MarkVisibleChange();
}

void WindowHost::SetBusyIndicatorVisible(bool visible) {
  if (form_) form_->AniIndicator1->setVisible(visible);
  throttle_.MarkVisibleChange();
}

// The log shows new lines by itself on the next turn of the event loop, so a
// line is no reason to hand the loop its messages early.
void WindowHost::AppendLog(std::string_view line) {
  if (form_) form_->MainMemo->AppendLine(line);
}

void WindowHost::ProcessPendingMessages() {
  if (!throttle_.ShouldReadClock() || !throttle_.Due(MessageThrottle::Clock::now())) return;
  QCoreApplication::processEvents();
  throttle_.Processed(MessageThrottle::Clock::now());
}

}  // namespace kalvoran
