#include "command_line_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <filesystem>
#include <system_error>

#include "platform/absolute_path.h"

namespace kalvoran {

NativePaths CommandLinePaths([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  NativePaths paths;
#ifdef _WIN32
  // argv is in the ANSI code page there; Qt reads the command line in UTF-16.
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  for (const QString& argument : arguments) {
    // The system's own rules: UNC, \\?\ and drive-relative paths included.
    paths.push_back(AbsolutePath(QDir::toNativeSeparators(argument).toStdString()));
  }
#else
  // The bytes as given: a name need not be UTF-8.
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argv[i], error);
    paths.push_back(error ? std::string(argv[i]) : absolute.native());
  }
#endif
  return paths;
}

}  // namespace kalvoran
