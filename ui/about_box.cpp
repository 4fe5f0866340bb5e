/*
 * Puts together the about text from the version macro and one line of the licence, and shows it in
 * a message box that outlives the call.
 */
#include "about_box.h"

#include <QMessageBox>

#include "license_text.h"

namespace kalvoran {

QString AboutText() {
  // section() counts from 0, so 2, 2 takes the licence's third line alone.
  return QStringLiteral("Kalvoran " KALVORAN_VERSION
                        "\n\nWandelt Preisdateien der Formate PD 2009 und PD 2012 in "
                        "Semikolon-getrennte Dateien f\u00fcr Tabellen und Warenwirtschaft um.\n\n"
                        "Lizenz: MIT-Lizenz, der ganze Text in den Details\n") +
         QString::fromUtf8(LICENSE_TEXT).section(QLatin1Char('\n'), 2, 2);
}

QMessageBox* ShowAboutBox(QWidget* parent) {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("\u00dcber Kalvoran"),
                              AboutText(), QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("UeberKalvoran"));
  box->setDetailedText(QString::fromUtf8(LICENSE_TEXT).trimmed());
  // The box deletes itself on closing; callers must not use the returned pointer after that.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
  return box;
}

}  // namespace kalvoran
