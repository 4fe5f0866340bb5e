/*
 * Builds the menus of the bar and turns their checked entries into a TZielformat. The constructor
 * creates the menus, fills them, attaches them to the bar and then makes the groups exclusive and
 * assigns the access keys. Afterwards WriteMarks and CheckDefaults set the marks, Zielformat reads
 * them, and ShowZielVerzeichnis keeps the folder entry current.
 */
#include "settings_menu.h"

#include <QFontMetrics>
#include <QMenuBar>

#include "access_keys.h"
#include "exclusive_groups.h"
#include "line_ends.h"

namespace kalvoran {

namespace {

// The menu owns the entry it creates here, so the returned pointer is valid only as long as the
// menu lives.
QAction* AddGroupMember(QMenu& menu, const char* name, const QString& text, bool checked) {
  QAction* entry = menu.addAction(text);
  entry->setObjectName(QString::fromLatin1(name));
  entry->setCheckable(true);
  entry->setChecked(checked);
  return entry;
}

// The parent gives the menu an owner but no place on the screen; it appears only once addMenu has
// attached it.
QMenu* AddMenu(QWidget& parent, const char* name, const QString& title) {
  auto* menu = new QMenu(title, &parent);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

}  // namespace

// The object is a child of the bar, so destroying the bar takes it along and bar_ is not left
// referring to a bar that is gone.
SettingsMenu::SettingsMenu(QMenuBar& bar) : QObject(&bar), bar_(bar) {
  mi_Einstellungen = AddMenu(bar, "mi_Einstellungen", QStringLiteral("&Zielformat"));
  mi_Filetyp = AddMenu(*mi_Einstellungen, "mi_Filetyp", QStringLiteral("Dateityp"));
  mi_CSV = AddGroupMember(*mi_Filetyp, "mi_CSV", QStringLiteral(".CSV"), true);
  mi_TXT = AddGroupMember(*mi_Filetyp, "mi_TXT", QStringLiteral(".TXT"), false);
  mi_XLSX =
      AddGroupMember(*mi_Filetyp, "mi_XLSX", QStringLiteral(".XLSX (Excel-Arbeitsmappe)"), false);
  mi_Zeilenende = AddMenu(*mi_Einstellungen, "mi_Zeilenende", QStringLiteral("Zeilenende"));
  mi_CRLF = AddGroupMember(*mi_Zeilenende, "mi_CRLF", QStringLiteral("CR LF"), true);
  mi_LF = AddGroupMember(*mi_Zeilenende, "mi_LF", QStringLiteral("LF"), false);
  mi_CR = AddGroupMember(*mi_Zeilenende, "mi_CR", QStringLiteral("CR"), false);
  mi_LFCR = AddGroupMember(*mi_Zeilenende, "mi_LFCR", QStringLiteral("LF CR"), false);
  mi_Kodierung = AddMenu(*mi_Einstellungen, "mi_Kodierung", QStringLiteral("Zeichenkodierung"));
  mi_ANSI = AddGroupMember(*mi_Kodierung, "mi_ANSI", QStringLiteral("ANSI (Windows-1252)"), true);
  mi_UTF8 = AddGroupMember(*mi_Kodierung, "mi_UTF8", QStringLiteral("UTF-8"), false);
  mi_UTF8_BOM =
      AddGroupMember(*mi_Kodierung, "mi_UTF8_BOM", QStringLiteral("UTF-8 mit BOM"), false);
  mi_Felder = AddMenu(*mi_Einstellungen, "mi_Felder", QStringLiteral("Felder"));
  mi_Felder_unveraendert = AddGroupMember(*mi_Felder, "mi_Felder_unveraendert",
                                          QStringLiteral("Felder unverändert"), true);
  mi_Felder_Quoten = AddGroupMember(*mi_Felder, "mi_Felder_Quoten",
                                    QStringLiteral("Felder in Anführungszeichen, wo nötig"), false);
  mi_EUR_CENT = AddMenu(*mi_Einstellungen, "mi_EUR_CENT", QStringLiteral("Werte Umrechnung"));
  mi_EURO = AddGroupMember(*mi_EUR_CENT, "mi_EURO", QStringLiteral("EURO"), false);
  mi_keineUmrechnung =
      AddGroupMember(*mi_EUR_CENT, "mi_keineUmrechnung", QStringLiteral("Keine Umrechnung"), true);
  mi_HWG = AddMenu(*mi_Einstellungen, "mi_HWG", QStringLiteral("Haupt Waren-Gruppen"));
  mi_HWG_Trennen = AddGroupMember(*mi_HWG, "mi_HWG_Trennen", QStringLiteral("HWG trennen"), false);
  mi_HWG_ignorieren =
      AddGroupMember(*mi_HWG, "mi_HWG_ignorieren", QStringLiteral("HWG ignorieren"), true);
  mi_Zieleinstellung = AddMenu(bar, "mi_Zieleinstellung", QStringLiteral("Ziel&verzeichnis"));
  // The dots hold the place until ShowZielVerzeichnis writes a folder here.
  mi_Zielverzeichnis = mi_Zieleinstellung->addAction(QStringLiteral("..."));
  mi_Zielverzeichnis->setObjectName(QStringLiteral("mi_Zielverzeichnis"));
  ShowTextAsData(*mi_Zielverzeichnis);
  // A QMenu shows no tooltips for its entries by default. Without this, a folder shortened in the
  // entry's text could not be read in full.
  mi_Zieleinstellung->setToolTipsVisible(true);
  mi_Zieleinstellung->addSeparator();
  mi_ZielordnerOeffnen = mi_Zieleinstellung->addAction(QStringLiteral("Zielordner \u00f6ffnen"));
  mi_ZielordnerOeffnen->setObjectName(QStringLiteral("mi_ZielordnerOeffnen"));
  // There is no folder to open until one is chosen or a run has set it.
  mi_ZielordnerOeffnen->setEnabled(false);
  mi_Hilfe = AddMenu(bar, "mi_Hilfe", QStringLiteral("&Hilfe"));
  mi_Ueber = mi_Hilfe->addAction(QStringLiteral("\u00dcber Kalvoran"));
  mi_Ueber->setObjectName(QStringLiteral("mi_Ueber"));

  // The order of this list is the order in which the submenus appear.
  for (QMenu* group : {mi_Filetyp, mi_Zeilenende, mi_Kodierung, mi_Felder, mi_EUR_CENT, mi_HWG}) {
    mi_Einstellungen->addMenu(group);
  }
  bar.addMenu(mi_Einstellungen);
  bar.addMenu(mi_Zieleinstellung);
  bar.addMenu(mi_Hilfe);
  // These calls are handed only the menu and the bar, so they come last, when every entry is in
  // place.
  MakeGroupsExclusive(*mi_Einstellungen);
  AssignAccessKeys(bar);
}

// Sets the same marks as the constructor: .CSV, CR LF, ANSI, unchanged fields, no conversion and
// HWG ignored. A default changed in one of the two places has to be changed in the other as well.
void SettingsMenu::CheckDefaults() {
  mi_CSV->setChecked(true);
  mi_TXT->setChecked(false);
  mi_XLSX->setChecked(false);
  mi_CRLF->setChecked(true);
  mi_LF->setChecked(false);
  mi_LFCR->setChecked(false);
  mi_CR->setChecked(false);
  mi_ANSI->setChecked(true);
  mi_UTF8->setChecked(false);
  mi_UTF8_BOM->setChecked(false);
  mi_Felder_unveraendert->setChecked(true);
  mi_Felder_Quoten->setChecked(false);
  mi_EURO->setChecked(false);
  mi_keineUmrechnung->setChecked(true);
  mi_HWG_Trennen->setChecked(false);
  mi_HWG_ignorieren->setChecked(true);
}

// menuAction() is the action that stands for the menu in the bar, which is the form
// setActiveAction takes.
void SettingsMenu::ActivateFromKeyboard() { bar_.setActiveAction(mi_Einstellungen->menuAction()); }

// The menu toggles a checkable entry before the handler runs; writing every
// mark of the group undoes that, so a checked entry stays checked.
bool SettingsMenu::WriteMarks(const QObject* clicked) {
  for (const QList<QAction*>& group : Groups()) {
    if (!group.contains(clicked)) continue;
    for (QAction* entry : group) entry->setChecked(entry == clicked);
    return true;
  }
  // The sender belongs to no group, as with mi_Zielverzeichnis, and no mark has been touched.
  return false;
}

// WriteMarks stops at the first group that holds the clicked entry, so an entry may stand in one
// group only. An entry left out here gets no marks from it.
QList<QList<QAction*>> SettingsMenu::Groups() const {
  return {{mi_CSV, mi_TXT, mi_XLSX},       {mi_CRLF, mi_LF, mi_CR, mi_LFCR},
          {mi_ANSI, mi_UTF8, mi_UTF8_BOM}, {mi_Felder_unveraendert, mi_Felder_Quoten},
          {mi_EURO, mi_keineUmrechnung},   {mi_HWG_Trennen, mi_HWG_ignorieren}};
}

// A long folder is shortened in the middle, where its name says least, so
// the menu stays narrower than the screen; the tooltip holds all of it.
// A run names the folder again for every file it converts; shortening it
// anew each time cost a drop of many small files a tenth of its time.
void SettingsMenu::ShowZielVerzeichnis(const QString& folder) {
  // The tooltip keeps the full folder of the last call, which the shortened text could not serve
  // to compare. An empty folder always goes on, to clear the entry and disable
  // mi_ZielordnerOeffnen.
  if (!folder.isEmpty() && folder == mi_Zielverzeichnis->toolTip()) return;
  const QFontMetrics metrics = mi_Zieleinstellung->fontMetrics();
  // The limit is a number of average characters turned into pixels, so it follows the menu's font.
  const int widest = metrics.averageCharWidth() * MAX_ZIELVERZEICHNIS_CHARACTERS;
  QString text = metrics.elidedText(folder, Qt::ElideMiddle, widest);
  // A single & would mark an access key, so "A&B" is written as "A&&B" to show as "A&B". Doubling
  // comes after shortening; done earlier, the added characters would count towards the width and a
  // pair could be cut apart.
  mi_Zielverzeichnis->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
  mi_Zielverzeichnis->setToolTip(folder);
  mi_ZielordnerOeffnen->setEnabled(!folder.isEmpty());
}

TZielformat SettingsMenu::Zielformat() const {
  TZielformat format;
  // ".csv" wins over every other entry, as it always has over ".txt".
  format.DateiSuffix = mi_CSV->isChecked() ? ".csv" : mi_XLSX->isChecked() ? ".xlsx" : ".txt";
  // The groups are exclusive; should several entries ever be checked, the
  // order decides, and none checked starts no run.
  format.sOutZeilenEnde = mi_CRLF->isChecked()   ? CRLF
                          : mi_LF->isChecked()   ? LF
                          : mi_CR->isChecked()   ? CR
                          : mi_LFCR->isChecked() ? LFCR
                                                 : std::string_view();
  // Groups of two are read through one entry alone; mi_keineUmrechnung, for example, has no say of
  // its own here.
  format.Cent2Euro = mi_EURO->isChecked();
  format.SplittHWG = mi_HWG_Trennen->isChecked();
  // Ansi is what remains when neither UTF-8 entry is checked.
  format.Kodierung = mi_UTF8_BOM->isChecked() ? TKodierung::Utf8Bom
                     : mi_UTF8->isChecked()   ? TKodierung::Utf8
                                              : TKodierung::Ansi;
  format.FelderQuoten = mi_Felder_Quoten->isChecked();
  return format;
}

// The entries of Groups in the same order, followed by mi_Zielverzeichnis. mi_ZielordnerOeffnen
// and mi_Ueber are not among them, and a new group entry has to be added both here and there.
QList<QAction*> SettingsMenu::SelectableEntries() const {
  return {mi_CSV,
          mi_TXT,
          mi_XLSX,
          mi_CRLF,
          mi_LF,
          mi_CR,
          mi_LFCR,
          mi_ANSI,
          mi_UTF8,
          mi_UTF8_BOM,
          mi_Felder_unveraendert,
          mi_Felder_Quoten,
          mi_EURO,
          mi_keineUmrechnung,
          mi_HWG_Trennen,
          mi_HWG_ignorieren,
          mi_Zielverzeichnis};
}

}  // namespace kalvoran
