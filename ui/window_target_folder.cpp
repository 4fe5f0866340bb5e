/*
 * Stores a new target directory, then has the menu show it.
 */
#include "window_target_folder.h"

#include <QString>

#include "settings_menu.h"

namespace kalvoran {

void WindowTargetFolder::SetZielVerzeichnis(const std::string& directory) {
  zielVerzeichnis_ = directory;
  // fromStdString decodes UTF-8, so directory must hold UTF-8.
  menu_.ShowZielVerzeichnis(QString::fromStdString(directory));
}

}  // namespace kalvoran
