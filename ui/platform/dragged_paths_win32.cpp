/*
 * Collects the local file URLs of a drag as UTF-8 paths with backslashes; a URL that yields an
 * empty path is skipped.
 */
#include <QDir>
#include <QMimeData>
#include <QUrl>

#include "dragged_paths.h"

namespace kalvoran {

NativePaths LocalPathsOfUrls(const QMimeData& data) {
  NativePaths paths;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) paths.push_back(QDir::toNativeSeparators(path).toStdString());
  }
  return paths;
}

}  // namespace kalvoran
