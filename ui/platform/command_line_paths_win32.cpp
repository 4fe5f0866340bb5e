#include <QCoreApplication>
#include <QDir>

#include "command_line_paths.h"
#include "platform/absolute_path.h"

namespace kalvoran {

// argv is in the ANSI code page here; Qt reads the command line in UTF-16.
NativePaths CommandLinePaths(int, char**) {
  NativePaths paths;
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  for (const QString& argument : arguments) {
    // The system's own rules: UNC, \\?\ and drive-relative paths included.
    paths.push_back(AbsolutePath(QDir::toNativeSeparators(argument).toStdString()));
  }
  return paths;
}

}  // namespace kalvoran
