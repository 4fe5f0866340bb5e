#include "file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "dialog_settings_guard.h"

namespace kalvoran {

QStringList PriceFileFilters() {
  // Both cases: a file system that tells them apart shows both kinds.
  return {QStringLiteral("Preisdateien (*.dat *.DAT)"), QStringLiteral("Alle Dateien (*)")};
}

QStringList SelectFiles(QWidget* parent, const QString& title, const QString& folder) {
  const DialogSettingsGuard storesNothing;
  return QFileDialog::getOpenFileNames(parent, title, FileDialogStartFolder(folder),
                                       PriceFileFilters().join(";;"));
}

// Qt would open in the working folder, which from the Start menu is the
// program's own folder.
QString FileDialogStartFolder(const QString& folder) {
  if (!folder.isEmpty() && QDir(folder).exists()) return folder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir(documents).exists()) return documents;
  return QDir::homePath();
}

}  // namespace kalvoran
