#include "dialog_settings_guard.h"

#include <QFile>
#include <QSettings>

#include "platform/user_settings_store.h"

namespace kalvoran {
namespace {

const QString kOrganization = QStringLiteral("QtProject");
const QString kDialogGroup = QStringLiteral("FileDialog");

}  // namespace

DialogSettingsGuard::DialogSettingsGuard() {
  QSettings settings(QSettings::UserScope, kOrganization);
  storeExisted_ =
      !settings.allKeys().isEmpty() ||
      (settings.fileName().startsWith(QLatin1Char('/')) && QFile::exists(settings.fileName()));
  settings.beginGroup(kDialogGroup);
  for (const QString& key : settings.allKeys()) before_.append({key, settings.value(key)});
}

// On Windows a QSettings object opens (and so makes) its registry key, and
// writes when it goes: the store is removed only after it has gone.
DialogSettingsGuard::~DialogSettingsGuard() {
  QString file;
  bool empty = false;
  {
    QSettings settings(QSettings::UserScope, kOrganization);
    settings.beginGroup(kDialogGroup);
    settings.remove(QString());
    for (const auto& [key, value] : before_) settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    empty = settings.allKeys().isEmpty();
    file = settings.fileName();
  }
  if (storeExisted_ || !empty) return;
  // A file on Linux; the registry's keys on Windows.
  if (file.startsWith(QLatin1Char('/'))) QFile::remove(file);
  RemoveEmptyUserSettingsStore(kOrganization.toStdString());
}

}  // namespace kalvoran
