#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <utility>

namespace kalvoran {

// Qt's file and folder dialogs write what they saw (the last folder, its
// history, the view) into the user's Qt settings when they close:
// ~/.config/QtProject.conf on Linux, HKEY_CURRENT_USER\Software\QtProject
// on Windows, where it would outlive the program's uninstaller. The program
// stores nothing, so for as long as a guard lives around a dialog, the
// dialogs' part of those settings is put back as it was when the guard
// goes, and a store that did not exist before does not exist after.
class DialogSettingsGuard final {
 public:
  DialogSettingsGuard();
  ~DialogSettingsGuard();
  DialogSettingsGuard(const DialogSettingsGuard&) = delete;
  DialogSettingsGuard& operator=(const DialogSettingsGuard&) = delete;

 private:
  bool storeExisted_ = false;
  QVector<std::pair<QString, QVariant>> before_;
};

}  // namespace kalvoran
