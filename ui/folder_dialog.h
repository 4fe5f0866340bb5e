#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kalvoran {

// Opens a folder dialog titled title in root (the system chooses the folder
// when root is empty or does not exist). True when the user confirmed a
// folder; chosen then holds it in native form, without a trailing separator
// except for a root such as C:\ or /.
using SelectDirectoryFunction = std::function<bool(QWidget* parent, const QString& title,
                                                   const QString& root, QString& chosen)>;

bool SelectDirectory(QWidget* parent, const QString& title, const QString& root, QString& chosen);

// The form a chosen folder is stored in: native separators, no trailing
// separator except for a root.
QString NativeFolderPath(const QString& folder);

}  // namespace kalvoran
