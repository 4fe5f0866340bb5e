#pragma once

#include <QString>
#include <functional>

namespace kalvoran {

// Shows a folder in the system's file manager (Explorer on Windows); false
// when the system could not.
using ShowFolderFunction = std::function<bool(const QString& folder)>;

bool ShowFolderInFileManager(const QString& folder);

}  // namespace kalvoran
