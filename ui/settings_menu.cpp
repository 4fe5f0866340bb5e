#include "settings_menu.h"

#include <QMenuBar>
#include <initializer_list>
#include <utility>

namespace kalvoran {

std::string ZielVerzeichnis;

namespace {

QAction* AddGroupMember(QMenu& menu, const char* name, const QString& text, bool checked) {
  QAction* entry = menu.addAction(text);
  entry->setObjectName(QString::fromLatin1(name));
  entry->setCheckable(true);
  entry->setChecked(checked);
  return entry;
}

QMenu* AddMenu(QWidget& parent, const char* name, const QString& title) {
  auto* menu = new QMenu(title, &parent);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

using Marks = std::initializer_list<std::pair<QAction*, bool>>;

void Write(Marks marks) {
  for (const auto& [entry, checked] : marks) entry->setChecked(checked);
}

}  // namespace

SettingsMenu::SettingsMenu(QMenuBar& bar) : QObject(&bar) {
  mi_Einstellungen = AddMenu(bar, "mi_Einstellungen", QStringLiteral("Zielformat"));
  mi_Filetyp = AddMenu(*mi_Einstellungen, "mi_Filetyp", QStringLiteral("Dateityp"));
  mi_CSV = AddGroupMember(*mi_Filetyp, "mi_CSV", QStringLiteral(".CSV"), true);
  mi_TXT = AddGroupMember(*mi_Filetyp, "mi_TXT", QStringLiteral(".TXT"), false);
  mi_Zeilenende = AddMenu(*mi_Einstellungen, "mi_Zeilenende", QStringLiteral("Zeilenende"));
  mi_CRLF = AddGroupMember(*mi_Zeilenende, "mi_CRLF", QStringLiteral("CR LF"), true);
  mi_LF = AddGroupMember(*mi_Zeilenende, "mi_LF", QStringLiteral("LF"), false);
  mi_CR = AddGroupMember(*mi_Zeilenende, "mi_CR", QStringLiteral("CR"), false);
  mi_LFCR = AddGroupMember(*mi_Zeilenende, "mi_LFCR", QStringLiteral("LF CR"), false);
  mi_EUR_CENT = AddMenu(*mi_Einstellungen, "mi_EUR_CENT", QStringLiteral("Werte Umrechnung"));
  mi_EURO = AddGroupMember(*mi_EUR_CENT, "mi_EURO", QStringLiteral("EURO"), false);
  mi_keineUmrechnung =
      AddGroupMember(*mi_EUR_CENT, "mi_keineUmrechnung", QStringLiteral("Keine Umrechnung"), true);
  mi_HWG = AddMenu(*mi_Einstellungen, "mi_HWG", QStringLiteral("Haupt Waren-Gruppen"));
  mi_HWG_Trennen = AddGroupMember(*mi_HWG, "mi_HWG_Trennen", QStringLiteral("HWG trennen"), false);
  mi_HWG_ignorieren =
      AddGroupMember(*mi_HWG, "mi_HWG_ignorieren", QStringLiteral("HWG ignorieren"), true);
  mi_Zieleinstellung = AddMenu(bar, "mi_Zieleinstellung", QStringLiteral("Zielverzeichnis"));
  mi_Zielverzeichnis = mi_Zieleinstellung->addAction(QStringLiteral("..."));
  mi_Zielverzeichnis->setObjectName(QStringLiteral("mi_Zielverzeichnis"));

  for (QMenu* group : {mi_Filetyp, mi_Zeilenende, mi_EUR_CENT, mi_HWG}) {
    mi_Einstellungen->addMenu(group);
  }
  bar.addMenu(mi_Einstellungen);
  bar.addMenu(mi_Zieleinstellung);
}

// The menu toggles a checkable entry before the handler runs; writing every
// mark of the group undoes that, so a checked entry stays checked.
bool SettingsMenu::WriteMarks(const QObject* clicked) {
  if (clicked == mi_CSV) {
    Write({{mi_CSV, true}, {mi_TXT, false}});
  } else if (clicked == mi_TXT) {
    Write({{mi_TXT, true}, {mi_CSV, false}});
  } else if (clicked == mi_CRLF) {
    Write({{mi_CRLF, true}, {mi_LF, false}, {mi_LFCR, false}, {mi_CR, false}});
  } else if (clicked == mi_LFCR) {
    Write({{mi_CRLF, false}, {mi_LF, false}, {mi_LFCR, true}, {mi_CR, false}});
  } else if (clicked == mi_LF) {
    Write({{mi_CRLF, false}, {mi_LF, true}, {mi_LFCR, false}, {mi_CR, false}});
  } else if (clicked == mi_CR) {
    Write({{mi_CRLF, false}, {mi_LF, false}, {mi_LFCR, false}, {mi_CR, true}});
  } else if (clicked == mi_EURO) {
    Write({{mi_EURO, true}, {mi_keineUmrechnung, false}});
  } else if (clicked == mi_keineUmrechnung) {
    Write({{mi_EURO, false}, {mi_keineUmrechnung, true}});
  } else if (clicked == mi_HWG_Trennen) {
    Write({{mi_HWG_Trennen, true}, {mi_HWG_ignorieren, false}});
  } else if (clicked == mi_HWG_ignorieren) {
    Write({{mi_HWG_Trennen, false}, {mi_HWG_ignorieren, true}});
  } else {
    return false;
  }
  return true;
}

void SettingsMenu::ShowZielverzeichnis(const QString& folder) {
  QString text = folder;
  mi_Zielverzeichnis->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

bool SettingsMenu::IsChecked(SettingEntry entry) const {
  switch (entry) {
    case SettingEntry::mi_CSV:
      return mi_CSV->isChecked();
    case SettingEntry::mi_CRLF:
      return mi_CRLF->isChecked();
    case SettingEntry::mi_LF:
      return mi_LF->isChecked();
    case SettingEntry::mi_CR:
      return mi_CR->isChecked();
    case SettingEntry::mi_LFCR:
      return mi_LFCR->isChecked();
    case SettingEntry::mi_EURO:
      return mi_EURO->isChecked();
    case SettingEntry::mi_HWG_Trennen:
      return mi_HWG_Trennen->isChecked();
  }
  return false;
}

QList<QAction*> SettingsMenu::SelectableEntries() const {
  return {mi_CSV,
          mi_TXT,
          mi_CRLF,
          mi_LF,
          mi_CR,
          mi_LFCR,
          mi_EURO,
          mi_keineUmrechnung,
          mi_HWG_Trennen,
          mi_HWG_ignorieren,
          mi_Zielverzeichnis};
}

}  // namespace kalvoran
