/*
 * Gives Qt's accessibility layer custom interfaces for the log and the drop area.
 * InstallAccessibility registers Factory, which Qt then asks by class name when it needs an
 * interface for an object. The drop area's interface turns a press into the same activated signal
 * that its mouse and keyboard handling emit.
 */
#include "accessibility.h"

#include <QAccessibleWidget>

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
    // A press on a disabled area emits nothing and goes on to the base class, as do all other
    // actions.
    if (action == pressAction() && target->isEnabled()) {
      emit target->activated();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// The names must match the meta-object's, namespace included, because the casts rely on them. Null
// leaves the object to other factories or Qt's own interfaces.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("kalvoran::LogMemo")) {
    return new LogMemoAccessible(static_cast<LogMemo*>(object));
  }
  if (className == QLatin1String("kalvoran::DropTarget")) {
    return new DropTargetAccessible(static_cast<DropTarget*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace kalvoran
