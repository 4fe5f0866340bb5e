#include "reporting_application.h"

#include "failure_report_box.h"

namespace kalvoran {

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  ReportingFailures([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace kalvoran
