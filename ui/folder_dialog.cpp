#include "folder_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace kalvoran {

bool SelectDirectory(QWidget* parent, const QString& title, const QString& root, QString& chosen) {
  const QString startIn = !root.isEmpty() && QDir(root).exists() ? root : QString();
  const QString folder = QFileDialog::getExistingDirectory(parent, title, startIn);
  if (folder.isEmpty()) return false;
  chosen = NativeFolderPath(folder);
  return true;
}

QString NativeFolderPath(const QString& folder) {
  return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

}  // namespace kalvoran
