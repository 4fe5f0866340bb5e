#include "file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace kalvoran {

QStringList PriceFileFilters() {
  // Both cases: a file system that tells them apart shows both kinds.
  return {QStringLiteral("Preisdateien (*.dat *.DAT)"), QStringLiteral("Alle Dateien (*)")};
}

QStringList SelectFiles(QWidget* parent, const QString& title, const QString& folder) {
  const QString startIn = !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
  return QFileDialog::getOpenFileNames(parent, title, startIn, PriceFileFilters().join(";;"));
}

}  // namespace kalvoran
