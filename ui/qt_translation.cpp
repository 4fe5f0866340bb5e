/*
 * Tries the folders in order and stops at the first from which the translation loads.
 */
#include "qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace kalvoran {
namespace {

const QString kFileName = QStringLiteral("qtbase_de.qm");

}  // namespace

QStringList QtTranslationFolders() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString InstallGermanQtTranslation(QCoreApplication& application) {
  for (const QString& folder : QtTranslationFolders()) {
    // The application is the parent, so an installed translator lives as long as it does; one that
    // loads nothing is deleted at once rather than kept until then.
    auto* translator = new QTranslator(&application);
    if (translator->load(kFileName, folder)) {
      QCoreApplication::installTranslator(translator);
      return translator->filePath();
    }
    delete translator;
  }
  return {};
}

}  // namespace kalvoran
