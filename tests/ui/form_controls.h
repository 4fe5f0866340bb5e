#pragma once

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QString>

#include "busy_indicator.h"
#include "drop_target.h"
#include "log_memo.h"
#include "main_form.h"

namespace kalvoran::testing {

// The window's controls found by the names they carry, as a screen reader
// or a user finds them, not by reaching into the form.
template <typename Control>
Control* NamedControl(const TMainForm& form, const QString& name) {
  auto* control = form.findChild<Control*>(name);
  Q_ASSERT(control);
  return control;
}

inline LogMemo* MainMemoOf(const TMainForm& form) {
  return NamedControl<LogMemo>(form, "MainMemo");
}
inline DropTarget* DropTarget1Of(const TMainForm& form) {
  return NamedControl<DropTarget>(form, "DropTarget1");
}
inline BusyIndicator* AniIndicator1Of(const TMainForm& form) {
  return NamedControl<BusyIndicator>(form, "AniIndicator1");
}
inline QPushButton* StopButtonOf(const TMainForm& form) {
  return NamedControl<QPushButton>(form, "StopButton");
}
// A settings entry such as "mi_CSV" or "mi_Zielverzeichnis".
inline QAction* MenuEntryOf(const TMainForm& form, const QString& name) {
  return NamedControl<QAction>(form, name);
}
// A menu such as "mi_Einstellungen".
inline QMenu* MenuOf(const TMainForm& form, const QString& name) {
  return NamedControl<QMenu>(form, name);
}

}  // namespace kalvoran::testing
