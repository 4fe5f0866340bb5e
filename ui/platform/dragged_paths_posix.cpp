#include <QByteArray>
#include <QMimeData>
#include <QSysInfo>
#include <string>
#include <utility>

#include "dragged_paths.h"

namespace kalvoran {
namespace {

// The bytes of the path of a "file:" URI, or nothing for any other line of
// a URI list: another scheme, another host, a comment.
std::string LocalFilePath(const QByteArray& uri) {
  constexpr char kScheme[] = "file:";
  if (!uri.toLower().startsWith(kScheme)) return {};
  QByteArray rest = uri.mid(sizeof kScheme - 1);
  if (rest.startsWith("//")) {
    const qsizetype pathStart = rest.indexOf('/', 2);
    if (pathStart < 0) return {};
    // The machine's name is asked only of a URI that names a host: a drop
    // of thousands of files names none.
    const QByteArray host = rest.mid(2, pathStart - 2).toLower();
    if (!host.isEmpty() && host != "localhost" &&
        host != QSysInfo::machineHostName().toUtf8().toLower()) {
      return {};
    }
    rest = rest.mid(pathStart);
  }
  const qsizetype end = rest.indexOf('#');
  const QByteArray path = QByteArray::fromPercentEncoding(end < 0 ? rest : rest.left(end));
  if (!path.startsWith('/')) return {};
  return path.toStdString();
}

}  // namespace

// A name is bytes here. Read through QUrl and QString, one that is not
// UTF-8 would lose them, so the list is decoded to bytes directly.
NativePaths LocalPathsOfUrls(const QMimeData& data) {
  NativePaths paths;
  for (const QByteArray& line : data.data(QStringLiteral("text/uri-list")).split('\n')) {
    std::string path = LocalFilePath(line.trimmed());
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace kalvoran
