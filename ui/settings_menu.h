#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>

#include "zielformat.h"

class QMenuBar;

namespace kalvoran {

// The menus "Zielformat" and "Zielverzeichnis". Their check marks are the
// settings; nothing else stores them.
class SettingsMenu final : public QObject {
  Q_OBJECT

 public:
  // Builds the entries with their initial marks into bar.
  explicit SettingsMenu(QMenuBar& bar);

  // Checks the default of every group and clears the other members.
  void CheckDefaults();

  // Checks the clicked group member and clears the others of its group, in
  // a fixed order. False when clicked is no group member.
  bool WriteMarks(const QObject* clicked);

  // The settings of a run as the check marks say them now.
  TZielformat Zielformat() const;

  // About as many characters as the entry shows of a folder.
  static constexpr int MAX_ZIELVERZEICHNIS_CHARACTERS = 70;

  // Shows a folder in the entry mi_Zielverzeichnis as it is: an "&" in it is
  // no shortcut marker. A long one is shortened in the middle; the entry's
  // tooltip is the whole folder.
  void ShowZielVerzeichnis(const QString& folder);

  // The entries whose clicks do something.
  QList<QAction*> SelectableEntries() const;
  // The entry whose click opens the folder dialog.
  bool IsZielVerzeichnisEntry(const QObject* entry) const { return entry == mi_Zielverzeichnis; }

  // "Zielordner öffnen" and "Über Kalvoran": no settings, and no business
  // of SelectMenuItem.
  QAction* ZielordnerOeffnenEntry() const { return mi_ZielordnerOeffnen; }
  QAction* UeberEntry() const { return mi_Ueber; }

  // Opens the menu bar at its first menu, as F10 does.
  void ActivateFromKeyboard();

 private:
  // The groups of which exactly one entry is checked.
  QList<QList<QAction*>> Groups() const;

  QMenuBar& bar_;
  QMenu* mi_Einstellungen;
  QMenu* mi_Filetyp;
  QAction* mi_CSV;
  QAction* mi_TXT;
  QAction* mi_XLSX;
  QMenu* mi_Zeilenende;
  QAction* mi_CRLF;
  QAction* mi_LF;
  QAction* mi_CR;
  QAction* mi_LFCR;
  QMenu* mi_Kodierung;
  QAction* mi_ANSI;
  QAction* mi_UTF8;
  QAction* mi_UTF8_BOM;
  QMenu* mi_Felder;
  QAction* mi_Felder_unveraendert;
  QAction* mi_Felder_Quoten;
  QMenu* mi_EUR_CENT;
  QAction* mi_EURO;
  QAction* mi_keineUmrechnung;
  QMenu* mi_HWG;
  QAction* mi_HWG_Trennen;
  QAction* mi_HWG_ignorieren;
  QMenu* mi_Zieleinstellung;
  QAction* mi_Zielverzeichnis;
  QAction* mi_ZielordnerOeffnen;
  QMenu* mi_Hilfe;
  QAction* mi_Ueber;
};

}  // namespace kalvoran
