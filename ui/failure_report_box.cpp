#include "failure_report_box.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

#include "failure_report.h"

namespace kalvoran {
namespace {

void ShowFailureReportBox(const QString& text) {
  MakeFailureReportBox(QApplication::activeWindow(), text)->exec();
}

FailureReportShower& CurrentShower() {
  static FailureReportShower shower = ShowFailureReportBox;
  return shower;
}

void Show(const QString& text) noexcept {
  try {
    CurrentShower()(text);
  } catch (...) {
    // A report that fails itself has nowhere left to go.
  }
}

}  // namespace

std::unique_ptr<QMessageBox> MakeFailureReportBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Fehler"), text,
                                           QMessageBox::Ok, parent);
  // Messages carry file names, which may look like markup.
  box->setTextFormat(Qt::PlainText);
  return box;
}

FailureReportShower SetFailureReportShower(FailureReportShower shower) {
  return std::exchange(CurrentShower(), std::move(shower));
}

void ReportFailure(const std::exception& failure) {
  Show(QString::fromStdString(FailureReportText(failure)));
}

void ReportUnknownFailure() {
  Show(QString::fromStdString(WithReportPeriod("Unbekannter Fehler")));
}

}  // namespace kalvoran
