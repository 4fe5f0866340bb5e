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

std::string WindowHost::ZielVerzeichnis() const { return kalvoran::ZielVerzeichnis; }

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

void WindowHost::AppendLog(std::string_view line) {
  if (form_) {
    form_->MainMemo->AppendLine(
        QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  }
  throttle_.MarkVisibleChange();
}

void WindowHost::ProcessPendingMessages() {
  if (!throttle_.ShouldReadClock() || !throttle_.Due(MessageThrottle::Clock::now())) return;
  QCoreApplication::processEvents();
  throttle_.Processed(MessageThrottle::Clock::now());
}

}  // namespace kalvoran
