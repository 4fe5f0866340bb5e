/*
 * Supplies Qt with accessible interfaces for three widgets. InstallAccessibility registers
 * Factory, which picks the interface by the class name Qt passes in. The two interfaces defined
 * here keep no state of their own: they read the wrapped widget or emit its signal at the moment
 * of the call.
 */
#include "accessibility.h"

#include <QAccessibleWidget>
#include <algorithm>

#include "busy_indicator.h"
#include "drop_target.h"
#include "log_memo.h"
#include "log_memo_accessible.h"

namespace kalvoran {
namespace {

// The drop area as a button: what it does is what a click on it does.
class DropTargetAccessible final : public QAccessibleWidget {
 public:
  explicit DropTargetAccessible(DropTarget* target)
      : QAccessibleWidget(target, QAccessible::Button) {}

  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    auto* target = static_cast<DropTarget*>(widget());
    // A press on a disabled area emits nothing here and falls through to the base class.
    if (action == pressAction() && target->isEnabled()) {
      emit target->activated();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// The spinner as a progress bar, as QProgressBar is exposed: its value is
// the run's percent, 0 while that is not known.
class BusyIndicatorAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit BusyIndicatorAccessible(BusyIndicator* indicator)
      : QAccessibleWidget(indicator, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The value interface is the second base, at another address than the first; without the cast,
    // the void pointer would lead to the wrong base.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // An unknown percent (-1) reads as empty text, while currentValue() has to give a number and
  // says 0.
  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) {
      const int percent = Indicator().Percent();
      return percent >= 0 ? QStringLiteral("%1 %").arg(percent) : QString();
    }
    return QAccessibleWidget::text(type);
  }

  QVariant currentValue() const override { return std::max(Indicator().Percent(), 0); }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  const BusyIndicator& Indicator() const { return *static_cast<BusyIndicator*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  // Qt's class names include the namespace, and the static_cast relies on this match.
  if (className == QLatin1String("kalvoran::LogMemo")) {
    return new LogMemoAccessible(static_cast<LogMemo*>(object));
  }
  if (className == QLatin1String("kalvoran::BusyIndicator")) {
    return new BusyIndicatorAccessible(static_cast<BusyIndicator*>(object));
  }
  if (className == QLatin1String("kalvoran::DropTarget")) {
    return new DropTargetAccessible(static_cast<DropTarget*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  // The static's initialiser runs once, so each widget's constructor can call this without
  // registering again.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace kalvoran
