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

DialogSettingsGuard::~DialogSettingsGuard() {
  QSettings settings(QSettings::UserScope, kOrganization);
  settings.beginGroup(kDialogGroup);
  settings.remove(QString());
  for (const auto& [key, value] : before_) settings.setValue(key, value);
  settings.endGroup();
  settings.sync();
  if (storeExisted_ || !settings.allKeys().isEmpty()) return;
  // A file on Linux; the registry's keys on Windows.
  if (settings.fileName().startsWith(QLatin1Char('/'))) QFile::remove(settings.fileName());
  RemoveEmptyUserSettingsStore(kOrganization.toStdString());
}

}  // namespace kalvoran
