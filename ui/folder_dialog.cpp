#include "folder_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "dialog_settings_guard.h"

namespace kalvoran {

bool SelectDirectory(QWidget* parent, const QString& title, const QString& root, QString& chosen) {
  const DialogSettingsGuard storesNothing;
  const QString folder =
      QFileDialog::getExistingDirectory(parent, title, FolderDialogStartFolder(root));
  if (folder.isEmpty()) return false;
  chosen = NativeFolderPath(folder);
  return true;
}

// Qt would open in the working folder, which from the Start menu is the
// program's own folder: no place for price files.
QString FolderDialogStartFolder(const QString& root) {
  if (!root.isEmpty() && QDir(root).exists()) return root;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir(documents).exists()) return documents;
  return QDir::homePath();
}

QString NativeFolderPath(const QString& folder) {
  return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

}  // namespace kalvoran
