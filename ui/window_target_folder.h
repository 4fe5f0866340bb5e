#pragma once

#include <string>

#include "target_folder.h"

namespace kalvoran {

class SettingsMenu;

// The target directory as the window keeps it: UTF-8 in native form, shown
// in the menu entry mi_Zielverzeichnis whenever it is set, by the folder
// dialog or by the run. It lives as long as the window and is never saved.
class WindowTargetFolder final : public TargetFolder {
 public:
  explicit WindowTargetFolder(SettingsMenu& menu) : menu_(menu) {}
  WindowTargetFolder(const WindowTargetFolder&) = delete;
  WindowTargetFolder& operator=(const WindowTargetFolder&) = delete;

  const std::string& ZielVerzeichnis() const override { return zielVerzeichnis_; }
  void SetZielVerzeichnis(const std::string& directory) override;
  // At window creation: empty, with the entry as the menu made it.
  void Empty() { zielVerzeichnis_.clear(); }

 private:
  SettingsMenu& menu_;
  std::string zielVerzeichnis_;
};

}  // namespace kalvoran
