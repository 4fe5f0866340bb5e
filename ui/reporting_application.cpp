#include "reporting_application.h"

#include <QWidget>

#include "failure_report_box.h"

namespace kalvoran {
namespace {

// The window of the nearest widget among the receiver and its owners; for
// an object outside every window, the active one if there is one.
QWidget* ReportParentFor(QObject* receiver) {
  for (QObject* object = receiver; object; object = object->parent()) {
    if (object->isWidgetType()) return static_cast<QWidget*>(object)->window();
  }
  return QApplication::activeWindow();
}

}  // namespace

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  ReportingFailures(ReportParentFor(receiver),
                    [&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace kalvoran
