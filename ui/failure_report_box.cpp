#include "failure_report_box.h"

#include <QMessageBox>
#include <utility>

#include "failure_report.h"
#include "main_form.h"

namespace kalvoran {
namespace {

// Centred over the main window even while another program is active, as
// during a drop from a file manager.
void ShowFailureReportBox(const QString& text) { MakeFailureReportBox(MainForm, text)->exec(); }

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
