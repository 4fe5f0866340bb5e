#pragma once

#include <QApplication>

namespace kalvoran {

// The application object. Whatever an event handler throws is shown in the
// default report, and the event loop goes on.
class ReportingApplication final : public QApplication {
  Q_OBJECT

 public:
  ReportingApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kalvoran
