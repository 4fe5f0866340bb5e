#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kalvoran {

// Opens a folder dialog titled title in FolderDialogStartFolder(root). True
// when the user confirmed a folder; chosen then holds it in native form,
// without a trailing separator except for a root such as C:\ or /.
using SelectDirectoryFunction = std::function<bool(QWidget* parent, const QString& title,
                                                   const QString& root, QString& chosen)>;

bool SelectDirectory(QWidget* parent, const QString& title, const QString& root, QString& chosen);

// root while it names an existing folder; otherwise a folder of the user's:
// the documents folder, or the home folder when there is none.
QString FolderDialogStartFolder(const QString& root);

// The form a chosen folder is stored in: native separators, no trailing
// separator except for a root.
QString NativeFolderPath(const QString& folder);

}  // namespace kalvoran
