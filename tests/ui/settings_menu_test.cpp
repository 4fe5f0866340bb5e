/*
 * Checks the settings menus of the main form: their texts, access keys, exclusive groups and the
 * target folder entry. The tests build a fresh form, or a bare menu bar, find entries by object
 * name and trigger them as a click would. The effect is then read back from the check marks, from
 * the settings a run would get, from the form's folder or from the log. The folder dialog is
 * mostly replaced through the form's SelectDirectory function; one test opens the toolkit's own
 * dialog and answers it by a timer.
 */
#include "settings_menu.h"

#include <QActionGroup>
#include <QDialog>
#include <QFileDialog>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "access_keys.h"
#include "exclusive_groups.h"
#include "form_controls.h"
#include "line_ends.h"
#include "log_memo.h"
#include "main_form.h"
#include "price_files.h"

using kalvoran::TMainForm;

using namespace kalvoran::testing;

namespace {

// Object names of the entries that exclude one another, a list for each group. The order counts:
// groupsAreDrawnAsExclusive compares a list with the group's actions as they stand, and
// CheckedEntries reports in this order.
const QList<QStringList> kGroups{
    {"mi_CSV", "mi_TXT", "mi_XLSX"},       {"mi_CRLF", "mi_LF", "mi_CR", "mi_LFCR"},
    {"mi_ANSI", "mi_UTF8", "mi_UTF8_BOM"}, {"mi_Felder_unveraendert", "mi_Felder_Quoten"},
    {"mi_EURO", "mi_keineUmrechnung"},     {"mi_HWG_Trennen", "mi_HWG_ignorieren"},
};
// The entry checked at the start in each group, in the order of kGroups, because the list is
// compared as a whole with what CheckedEntries returns.
const QStringList kDefaults{
    "mi_CSV",           "mi_CRLF", "mi_ANSI", "mi_Felder_unveraendert", "mi_keineUmrechnung",
    "mi_HWG_ignorieren"};

// Collects every checked name without assuming one for each group, so a group with none or with
// two checked shows up as a list that differs from the expected one.
QStringList CheckedEntries(TMainForm& form) {
  QStringList checked;
  for (const QStringList& group : kGroups) {
    for (const QString& name : group) {
      if (MenuEntryOf(form, name)->isChecked()) checked.append(name);
    }
  }
  return checked;
}

// Answers the next modal folder dialog with folder, or cancels it when
// folder is empty.
void AnswerFolderDialog(const QString& folder) {
  // Must be called before the dialog is opened: opening it blocks the caller, and the timer fires
  // inside the dialog's own event loop. By then this function has returned, which is why folder is
  // captured by value.
  QTimer::singleShot(0, [folder] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    if (folder.isEmpty()) {
      dialog->reject();
    } else {
      dialog->setDirectory(folder);
      dialog->selectFile(folder);
      // QFileDialog declares accept as protected, whereas it is public in QDialog. The call is
      // virtual, so the file dialog's own handling of the selected folder still runs.
      static_cast<QDialog*>(dialog)->accept();
    }
  });
}

// The text a menu draws for an entry: "&&" is one "&", a single "&" marks
// the next character as the shortcut and is not drawn.
QString DrawnText(const QString& text) {
  QString drawn;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The increment steps over the "&" so that the character behind it is added: "&Datei" gives
    // "Datei" and "A && B" gives "A & B". A lone "&" at the very end has nothing behind it and
    // ends the loop.
    if (text[i] == QLatin1Char('&') && ++i == text.size()) break;
    drawn += text[i];
  }
  return drawn;
}

// Uses the program's own function, whereas DrawnText works the text out by itself and so checks
// the folder entry independently of that function.
QString Drawn(const QString& text) { return kalvoran::WithoutAccessKey(text); }

// The letter after a lone "&", or nothing.
QString AccessKey(const QString& text) {
  // Stopping one short of the end keeps text[i + 1] within the text and passes over a trailing
  // "&"; an empty text is not entered at all.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      // Together with the loop's own step this passes both characters of a pair. Otherwise the
      // second "&" would be taken as a marker, and "A && B" would yield a space.
      ++i;
      continue;
    }
    return QString(text[i + 1]);
  }
  return {};
}

// The run's settings as the menu gives them, in a word each.
QString SettingsOf(const TMainForm& form) {
  // Asks the menu anew at each call, so the answer follows the check marks of the moment. The
  // defaults give ".csv crlf": ANSI, unchanged fields, no conversion and no split add no word.
  const kalvoran::TZielformat format =
      form.menuBar()->findChild<kalvoran::SettingsMenu*>()->Zielformat();
  QString text = QString::fromLatin1(format.DateiSuffix.data(), format.DateiSuffix.size());
  text += format.sOutZeilenEnde == kalvoran::CRLF   ? " crlf"
          : format.sOutZeilenEnde == kalvoran::LF   ? " lf"
          : format.sOutZeilenEnde == kalvoran::CR   ? " cr"
          : format.sOutZeilenEnde == kalvoran::LFCR ? " lfcr"
                                                    : " none";
  if (format.Cent2Euro) text += " euro";
  if (format.SplittHWG) text += " split";
  if (format.Kodierung == kalvoran::TKodierung::Utf8) text += " utf-8";
  if (format.Kodierung == kalvoran::TKodierung::Utf8Bom) text += " utf-8-bom";
  if (format.FelderQuoten) text += " quote";
  return text;
}

// The entries of the menu (or menu bar) that holds an entry.
QList<QAction*> SiblingsOf(QAction* entry) {
  // An action knows the widgets it was added to; the first is taken as its menu. An action that is
  // in none gives an empty list, which accessKeys reports as a failure instead of finding its key
  // unique among nothing.
  const QList<QObject*> holders = entry->associatedObjects();
  QWidget* holder = holders.isEmpty() ? nullptr : qobject_cast<QWidget*>(holders.front());
  return holder ? holder->actions() : QList<QAction*>{};
}

}  // namespace

class SettingsMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithTheDefaults() {
    TMainForm form;
    QCOMPARE(CheckedEntries(form), kDefaults);
    QCOMPARE(form.ZielVerzeichnis(), std::string());
    QCOMPARE(MenuEntryOf(form, "mi_Zielverzeichnis")->text(), QStringLiteral("..."));
    QVERIFY(!MenuEntryOf(form, "mi_Zielverzeichnis")->isCheckable());
    // Gives the form a folder first, so that a second FormCreate has something to reset; a fresh
    // form would have none anyway.
    form.SetZielVerzeichnis("left over");
    form.FormCreate(&form);
    QCOMPARE(form.ZielVerzeichnis(), std::string());
  }

  // The texts as the menus draw them; the access keys' markers aside.
  void menuTexts() {
    TMainForm form;
    QCOMPARE(Drawn(MenuOf(form, "mi_Einstellungen")->title()), QStringLiteral("Zielformat"));
    QCOMPARE(Drawn(MenuOf(form, "mi_Zieleinstellung")->title()), QStringLiteral("Zielverzeichnis"));
    // The lists are compared whole here and below, so a missing, additional or moved entry fails
    // as well as a changed text.
    QStringList subMenus;
    for (QAction* action : MenuOf(form, "mi_Einstellungen")->actions()) {
      subMenus << Drawn(action->text());
    }
    QCOMPARE(subMenus, QStringList({"Dateityp", "Zeilenende", "Zeichenkodierung", "Felder",
                                    "Werte Umrechnung", "Haupt Waren-Gruppen"}));
    QStringList fileTypes;
    for (QAction* action : MenuOf(form, "mi_Filetyp")->actions()) {
      fileTypes << Drawn(action->text());
    }
    QCOMPARE(fileTypes, QStringList({".CSV", ".TXT", ".XLSX (Excel-Arbeitsmappe)"}));
    QStringList lineEnds;
    for (QAction* action : MenuOf(form, "mi_Zeilenende")->actions()) {
      lineEnds << Drawn(action->text());
    }
    QCOMPARE(lineEnds, QStringList({"CR LF", "LF", "CR", "LF CR"}));
    QStringList encodings;
    for (QAction* action : MenuOf(form, "mi_Kodierung")->actions()) {
      encodings << Drawn(action->text());
    }
    QCOMPARE(encodings, QStringList({"ANSI (Windows-1252)", "UTF-8", "UTF-8 mit BOM"}));
    QStringList fields;
    for (QAction* action : MenuOf(form, "mi_Felder")->actions()) fields << Drawn(action->text());
    QCOMPARE(fields, QStringList({"Felder unverändert", "Felder in Anführungszeichen, wo nötig"}));
  }

  // Every menu and entry has an access key of its own within its menu, as
  // Windows menus do; the folder entry, whose text is a path, has none.
  void accessKeys_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    // A key may come back in another menu: Z opens both "Zielformat" in the bar and "Zeilenende"
    // inside it. Upper or lower case is as the letter stands in the text, hence "v" and "i".
    const QList<std::pair<const char*, const char*>> keys = {
        {"mi_Einstellungen", "Z"},
        {"mi_Zieleinstellung", "v"},
        {"mi_Filetyp", "D"},
        {"mi_Zeilenende", "Z"},
        {"mi_EUR_CENT", "W"},
        {"mi_HWG", "H"},
        {"mi_CSV", "C"},
        {"mi_TXT", "T"},
        {"mi_XLSX", "X"},
        {"mi_CRLF", "C"},
        {"mi_LF", "L"},
        {"mi_CR", "R"},
        {"mi_LFCR", "F"},
        {"mi_EURO", "E"},
        {"mi_keineUmrechnung", "K"},
        {"mi_HWG_Trennen", "H"},
        {"mi_HWG_ignorieren", "i"},
        {"mi_Zielverzeichnis", ""},
    };
    for (const auto& [name, key] : keys) QTest::newRow(name) << name << key;
  }
  void accessKeys() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    TMainForm form;
    auto* menu = form.findChild<QMenu*>(name);
    // A submenu carries its title and key in its menuAction, a plain entry in the action itself.
    // Looking for a menu first lets the table name both kinds alike.
    QAction* entry = menu ? menu->menuAction() : MenuEntryOf(form, name);
    QCOMPARE(AccessKey(entry->text()), key);
    // Unique among the entries beside it.
    const QList<QAction*> siblings = SiblingsOf(entry);
    QVERIFY(!siblings.isEmpty());
    for (QAction* other : siblings) {
      // An entry expected to have no key cannot clash, so nothing is compared for it.
      if (other == entry || key.isEmpty()) continue;
      // Lower case on both sides, because a key press does not tell "i" from "I".
      QVERIFY2(AccessKey(other->text()).toLower() != key.toLower(), qPrintable(other->text()));
    }
  }

  // Alt+Z opens "Zielformat"; Z, then F choose "LF CR" without a mouse.
  void accessKeysWorkFromTheKeyboard() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_Z, Qt::AltModifier);
    QMenu* format = MenuOf(form, "mi_Einstellungen");
    // The wait is needed because the next key is sent to this menu, which has to be open to take
    // it.
    QTRY_VERIFY(format->isVisible());
    QTest::keyClick(format, Qt::Key_Z);
    QMenu* lineEnds = MenuOf(form, "mi_Zeilenende");
    QTRY_VERIFY(lineEnds->isVisible());
    QTest::keyClick(lineEnds, Qt::Key_F);
    // Choosing an entry closes the whole chain of menus, which shows that F was taken as a choice.
    QTRY_VERIFY(!format->isVisible());
    QVERIFY(MenuEntryOf(form, "mi_LFCR")->isChecked());
    QVERIFY(!MenuEntryOf(form, "mi_CRLF")->isChecked());
  }

  // Each group is drawn as exclusive, with radio marks; its members are
  // exactly the entries of its menu.
  void groupsAreDrawnAsExclusive() {
    TMainForm form;
    for (const QStringList& group : kGroups) {
      // Any member leads to the group; the comparison below then finds entries that are missing
      // from it or do not belong.
      QActionGroup* drawnAs = MenuEntryOf(form, group.front())->actionGroup();
      QVERIFY2(drawnAs, qPrintable(group.front()));
      QVERIFY(drawnAs->isExclusive());
      QStringList members;
      for (QAction* member : drawnAs->actions()) members << member->objectName();
      QCOMPARE(members, group);
    }
    QVERIFY(!MenuEntryOf(form, "mi_Zielverzeichnis")->actionGroup());
  }

  // A group added later, or an entry added to a menu later, gets the same:
  // radio marks and keys, found by what they are.
  void laterGroupsGetKeysAndRadioMarks() {
    // Built by hand without a form, so nothing here can depend on the object names that the form's
    // own entries have.
    QMenuBar bar;
    QMenu* format = bar.addMenu(QStringLiteral("Zielformat"));
    QMenu* group = format->addMenu(QStringLiteral("Zeichensatz"));
    for (const char* text : {"ANSI", "UTF-8", "UTF-8 mit BOM"}) {
      group->addAction(QString::fromLatin1(text))->setCheckable(true);
    }
    // The counterpart: its entry is not checkable, so the menu must not be turned into a group.
    QMenu* mixed = format->addMenu(QStringLiteral("Sonstiges"));
    mixed->addAction(QStringLiteral("Pr\u00fcfen"));
    kalvoran::MakeGroupsExclusive(*format);
    kalvoran::AssignAccessKeys(bar);
    QVERIFY(group->actions().front()->actionGroup());
    QVERIFY(group->actions().front()->actionGroup()->isExclusive());
    QVERIFY(!mixed->actions().front()->actionGroup());
    QStringList keys;
    for (QAction* entry : group->actions()) keys << AccessKey(entry->text());
    // "UTF-8" has taken U, and the third entry gets 8 rather than the T that follows in its text.
    // The late entry below gets 1 in the same way.
    QCOMPARE(keys, (QStringList{"A", "U", "8"}));
    QCOMPARE(Drawn(group->actions().back()->text()), QStringLiteral("UTF-8 mit BOM"));

    QAction* late = group->addAction(QStringLiteral("UTF-16 && mehr"));
    // Sends by hand the signal that opening the menu would send, so no menu has to appear. The
    // "&&" already in the text must survive when the key's marker is put in.
    emit group->aboutToShow();
    QCOMPARE(AccessKey(late->text()), QStringLiteral("1"));
    QCOMPARE(Drawn(late->text()), QStringLiteral("UTF-16 & mehr"));
  }

  // Every member, clicked once and then again: it is the one checked entry
  // of its group, and the other groups keep their defaults.
  void clickChecksOneEntryOfItsGroup_data() {
    QTest::addColumn<QString>("entry");
    for (const QStringList& group : kGroups) {
      for (const QString& name : group) QTest::newRow(qPrintable(name)) << name;
    }
  }
  void clickChecksOneEntryOfItsGroup() {
    QFETCH(QString, entry);
    TMainForm form;
    // Built in the order of kGroups, with the clicked entry in place of its group's default: mi_LF
    // gives mi_CSV, mi_LF, mi_ANSI and then the other defaults.
    QStringList expected;
    for (const QStringList& group : kGroups) {
      if (group.contains(entry)) {
        expected << entry;
      } else {
        for (const QString& name : group) {
          if (kDefaults.contains(name)) expected << name;
        }
      }
    }
    // The second click matters because a checkable entry on its own would be switched off by it;
    // in its group it has to stay checked.
    for (int click = 1; click <= 2; ++click) {
      MenuEntryOf(form, entry)->trigger();
      QCOMPARE(CheckedEntries(form), expected);
    }
    // An entry that the form does not recognise would leave a line in the log.
    QCOMPARE(MainMemoOf(form)->LineCount(), 0);
  }

  // The check marks are the settings: a run takes them from the menu as
  // they are at its start, each entry setting its own part.
  void checkMarksAreTheRunsSettings_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("settings");
    // The empty name stands for no click at all. The other rows are the entries that are not
    // defaults, and each differs from this one in a single part.
    QTest::newRow("defaults") << QString() << ".csv crlf";
    QTest::newRow("mi_TXT") << "mi_TXT"
                            << ".txt crlf";
    QTest::newRow("mi_XLSX") << "mi_XLSX"
                             << ".xlsx crlf";
    QTest::newRow("mi_LF") << "mi_LF"
                           << ".csv lf";
    QTest::newRow("mi_CR") << "mi_CR"
                           << ".csv cr";
    QTest::newRow("mi_LFCR") << "mi_LFCR"
                             << ".csv lfcr";
    QTest::newRow("mi_UTF8") << "mi_UTF8"
                             << ".csv crlf utf-8";
    QTest::newRow("mi_UTF8_BOM") << "mi_UTF8_BOM"
                                 << ".csv crlf utf-8-bom";
    QTest::newRow("mi_Felder_Quoten") << "mi_Felder_Quoten"
                                      << ".csv crlf quote";
    QTest::newRow("mi_EURO") << "mi_EURO"
                             << ".csv crlf euro";
    QTest::newRow("mi_HWG_Trennen") << "mi_HWG_Trennen"
                                    << ".csv crlf split";
  }
  void checkMarksAreTheRunsSettings() {
    QFETCH(QString, entry);
    QFETCH(QString, settings);
    TMainForm form;
    if (!entry.isEmpty()) MenuEntryOf(form, entry)->trigger();
    QCOMPARE(SettingsOf(form), settings);
    // The group's default takes it back.
    for (const QStringList& group : kGroups) {
      // The empty name is in no group, so the defaults row ends here. For the others, triggering
      // the default of the entry's own group must be enough to restore everything.
      if (!group.contains(entry)) continue;
      for (const QString& member : group) {
        if (kDefaults.contains(member)) MenuEntryOf(form, member)->trigger();
      }
      QCOMPARE(SettingsOf(form), QStringLiteral(".csv crlf"));
    }
  }

  void unknownSenderIsLoggedAndChangesNothing() {
    TMainForm form;
    QObject stranger;
    // The handler is called directly with an object that is no menu entry; it may add its line to
    // the log but must leave the check marks alone.
    form.SelectMenuItem(&stranger);
    QCOMPARE(CheckedEntries(form), kDefaults);
    QCOMPARE(MainMemoOf(form)->LineCount(), 1);
    QCOMPARE(MainMemoOf(form)->Line(0), QStringLiteral("Menü Auswahl ist unbekannt"));
  }

  void folderDialogConfirmedStoresTheFolder() {
    TMainForm form;
    // A folder set beforehand, so that the test can see it handed to the dialog as the place to
    // start from.
    form.SetZielVerzeichnis("/preise/");
    QWidget* parent = nullptr;
    QString title;
    QString root;
    // Takes the dialog's place and notes what it is given. Capturing the locals by reference works
    // because trigger calls it before returning.
    form.SelectDirectory = [&](QWidget* p, const QString& t, const QString& r, QString& chosen) {
      parent = p;
      title = t;
      root = r;
      chosen = QStringLiteral("/daten/ziel");
      return true;
    };
    MenuEntryOf(form, "mi_Zielverzeichnis")->trigger();
    QCOMPARE(parent, &form);
    QCOMPARE(title, QStringLiteral("Zielverzeichnis wählen"));
    QCOMPARE(root, QStringLiteral("/preise/"));
    QCOMPARE(form.ZielVerzeichnis(), std::string("/daten/ziel"));
    QCOMPARE(MenuEntryOf(form, "mi_Zielverzeichnis")->text(), QStringLiteral("/daten/ziel"));
    QCOMPARE(CheckedEntries(form), kDefaults);
  }

  // A folder named with "&", chosen in the dialog or completed by a run, is
  // shown as it is, without a shortcut.
  void folderWithAmpersandIsShownAsItIs_data() {
    QTest::addColumn<bool>("byRun");
    QTest::newRow("chosen in the dialog") << false;
    QTest::newRow("completed by a run") << true;
  }
  void folderWithAmpersandIsShownAsItIs() {
    QFETCH(bool, byRun);
    QTemporaryDir base;
    const QString folder = QDir::toNativeSeparators(base.path() + "/Müller & Söhne");
    QVERIFY(QDir().mkpath(folder));
    TMainForm form;
    if (byRun) {
      const QString input = folder + QDir::separator() + "PREISE.DAT";
      QVERIFY(kalvoran::testing::WritePd2012File(input, 1));
      form.DropTarget1DragDrop({input});
      // The last line of the log shows that the run was over when the drop returned, so the entry
      // can be read straight away.
      QCOMPARE(MainMemoOf(form)->Line(MainMemoOf(form)->LineCount() - 1),
               QStringLiteral("Job done!"));
    } else {
      form.SelectDirectory = [&](QWidget*, const QString&, const QString&, QString& chosen) {
        chosen = folder;
        return true;
      };
      MenuEntryOf(form, "mi_Zielverzeichnis")->trigger();
    }
    const QString text = MenuEntryOf(form, "mi_Zielverzeichnis")->text();
    // The run stores the input's folder with a separator at its end, the dialog stores what was
    // chosen as it is.
    QCOMPARE(DrawnText(text), byRun ? folder + QDir::separator() : folder);
    // Looks for the shortcut Qt would make from the text. It finds none when the "&" of the folder
    // name is doubled in the entry, as in "Müller && Söhne".
    QVERIFY(QKeySequence::mnemonic(text).isEmpty());
  }

  // A long folder is shortened in the middle: both ends stay readable, the
  // menu stays narrow, and the tooltip holds the whole path.
  void longFolderIsShortenedInTheMiddle() {
    TMainForm form;
    const QString head = QStringLiteral("/daten/kunden/");
    const QString tail = QStringLiteral("/preise & listen");
    const QString folder = head + QString(300, QLatin1Char('x')) + tail;
    form.SetZielVerzeichnis(folder.toStdString());
    // The drawn text is compared, not the raw one, because the "&" in tail is doubled in the
    // entry.
    const QString drawn = DrawnText(MenuEntryOf(form, "mi_Zielverzeichnis")->text());
    QVERIFY2(drawn.startsWith(head) && drawn.endsWith(tail), qPrintable(drawn));
    QVERIFY(drawn.contains(QChar(0x2026)));
    const QFontMetrics metrics = MenuOf(form, "mi_Zieleinstellung")->fontMetrics();
    // The limit is a width, not a count of characters: the drawn text may be as wide as that many
    // average characters in the menu's own font.
    QVERIFY(metrics.horizontalAdvance(drawn) <=
            metrics.averageCharWidth() * kalvoran::SettingsMenu::MAX_ZIELVERZEICHNIS_CHARACTERS);
    QCOMPARE(MenuEntryOf(form, "mi_Zielverzeichnis")->toolTip(), folder);
    QVERIFY(MenuOf(form, "mi_Zieleinstellung")->toolTipsVisible());
  }

  void folderDialogCancelledChangesNothing() {
    TMainForm form;
    // A value the form would not pass, so the comparison with an empty text below also proves that
    // the function was called.
    QString root = QStringLiteral("not called");
    form.SelectDirectory = [&](QWidget*, const QString&, const QString& r, QString& chosen) {
      root = r;
      // Written although the answer is false: the form has to go by the return value and ignore
      // the folder.
      chosen = QStringLiteral("/ignored");
      return false;
    };
    MenuEntryOf(form, "mi_Zielverzeichnis")->trigger();
    QCOMPARE(root, QString());
    QCOMPARE(form.ZielVerzeichnis(), std::string());
    QCOMPARE(MenuEntryOf(form, "mi_Zielverzeichnis")->text(), QStringLiteral("..."));
    QCOMPARE(MainMemoOf(form)->LineCount(), 0);
  }

  // The toolkit's own dialog, answered by a timer.
  void realFolderDialogReturnsNativePathWithoutSeparator() {
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir("ziel"));
    const QString folder = base.path() + "/ziel";
    QString chosen;
    // Set up first, since SelectDirectory does not return until its dialog has been answered.
    AnswerFolderDialog(folder);
    QVERIFY(
        kalvoran::SelectDirectory(nullptr, "Zielverzeichnis wählen", base.path() + "/", chosen));
    QCOMPARE(chosen, QDir::toNativeSeparators(folder));

    // Filled before the cancelled call, to show that a cancelled dialog leaves the caller's text
    // alone.
    chosen = QStringLiteral("unchanged");
    AnswerFolderDialog(QString());
    QVERIFY(!kalvoran::SelectDirectory(nullptr, "Zielverzeichnis wählen", folder, chosen));
    QCOMPARE(chosen, QStringLiteral("unchanged"));
  }

  void nativeFolderPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("stored");
#ifdef Q_OS_WIN
    QTest::newRow("folder") << "C:/Daten"
                            << "C:\\Daten";
    QTest::newRow("trailing separator") << "C:/Daten/"
                                        << "C:\\Daten";
    // The separator at the end is dropped except in a root, where it belongs to the path: "C:"
    // alone would mean the current folder of that drive.
    QTest::newRow("drive root") << "C:/"
                                << "C:\\";
#else
    QTest::newRow("folder") << "/daten"
                            << "/daten";
    QTest::newRow("trailing separator") << "/daten/ziel/"
                                        << "/daten/ziel";
    // Cutting the separator off here would leave an empty path.
    QTest::newRow("root") << "/"
                          << "/";
#endif
  }
  void nativeFolderPath() {
    QFETCH(QString, folder);
    QFETCH(QString, stored);
    QCOMPARE(kalvoran::NativeFolderPath(folder), stored);
  }
};

QTEST_MAIN(SettingsMenuTest)
#include "settings_menu_test.moc"
