// The window keeps the target directory in one place, which the run and
// the folder dialog both set: what the run completes is what the menu
// entry shows, and a folder chosen in the dialog is what the run reads next.
#include "window_target_folder.h"

#include <QMenuBar>
#include <QtTest>
#include <string>

#include "form_controls.h"
#include "main_form.h"
#include "settings_menu.h"

using kalvoran::TMainForm;
using kalvoran::testing::MenuEntryOf;

class WindowTargetFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void folderIsShownWhereverItIsSet() {
    QMenuBar bar;
    kalvoran::SettingsMenu menu(bar);
    kalvoran::WindowTargetFolder folder(menu);
    QAction* entry = bar.findChild<QAction*>(QStringLiteral("mi_Zielverzeichnis"));
    QVERIFY(entry);
    folder.SetZielVerzeichnis("/preise/");
    QCOMPARE(folder.ZielVerzeichnis(), std::string("/preise/"));
    QCOMPARE(entry->text(), QStringLiteral("/preise/"));
    folder.Empty();
    QCOMPARE(folder.ZielVerzeichnis(), std::string());
  }

  void folderChosenInTheDialogIsTheRunsFolder() {
    TMainForm form;
    form.SetZielVerzeichnis("/preise/");
    form.SelectDirectory = [](QWidget*, const QString&, const QString&, QString& chosen) {
      chosen = QStringLiteral("/daten/ziel");
      return true;
    };
    MenuEntryOf(form, "mi_Zielverzeichnis")->trigger();
    QCOMPARE(form.ZielVerzeichnis(), std::string("/daten/ziel"));
    form.SetZielVerzeichnis("/daten/ziel/");
    QCOMPARE(MenuEntryOf(form, "mi_Zielverzeichnis")->text(), QStringLiteral("/daten/ziel/"));
  }
};

QTEST_MAIN(WindowTargetFolderTest)

#include "window_target_folder_test.moc"
