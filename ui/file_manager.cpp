/*
 * Hands a local folder path to the desktop as a file URL.
 */
#include "file_manager.h"

#include <QDesktopServices>
#include <QUrl>

namespace kalvoran {

bool ShowFolderInFileManager(const QString& folder) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace kalvoran
