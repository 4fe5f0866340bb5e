#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace kalvoran {

// The folders searched for Qt's German translation, in order: "translations"
// beside the program (where it is deployed with it), then Qt's own folder.
QStringList QtTranslationFolders();

// Loads qtbase_de.qm from the first folder that has it and installs it, so
// that Qt's own texts (dialogs, context menus, key names) are German whatever
// the system's language. Returns the file loaded, or an empty string.
QString InstallGermanQtTranslation(QCoreApplication& application);

}  // namespace kalvoran
