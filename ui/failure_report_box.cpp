/*
 * Turns a failure into text and hands it to one replaceable shower, by default a modal message
 * box. Both report functions go through Show, which asks for the shower at each call, so a
 * replacement counts from the next report on.
 */
#include "failure_report_box.h"

#include <QMessageBox>
#include <utility>

#include "failure_report_text.h"

namespace kalvoran {
namespace {

void ShowFailureReportBox(QWidget* parent, const QString& text) {
  // exec() returns once the box is closed; the temporary pointer then deletes it.
  MakeFailureReportBox(parent, text)->exec();
}

FailureReportShower& CurrentShower() {
  static FailureReportShower shower = ShowFailureReportBox;
  return shower;
}

void Show(QWidget* parent, const QString& text) noexcept {
  try {
    // An empty shower throws std::bad_function_call, which ends in the catch below: nothing is
    // shown.
    CurrentShower()(parent, text);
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

void ReportFailure(QWidget* parent, const std::exception& failure) {
  Show(parent, QString::fromStdString(FailureReportText(failure)));
}

void ReportUnknownFailure(QWidget* parent) {
  Show(parent, QString::fromStdString(WithReportPeriod("Unbekannter Fehler")));
}

}  // namespace kalvoran
