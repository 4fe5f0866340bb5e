/*
 * Drives the main window as a user would and checks its menus, layout, keyboard focus and busy
 * indicator. Each test builds its own form on the stack, so no window state passes from one to the
 * next. Controls are reached through helpers that take the form, and sizes are given for the
 * central widget, without the menu bar. Tests that depend on layout or focus first wait for the
 * window to be exposed or active, since the event loop delivers both.
 */
#include "main_form.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "access_keys.h"
#include "busy_indicator.h"
#include "drop_target.h"
#include "form_controls.h"
#include "log_memo.h"
#include "settings_menu.h"

using kalvoran::TMainForm;

using namespace kalvoran::testing;

namespace {

QSize ClientSize(const TMainForm& form) { return form.centralWidget()->size(); }

// Gives the central widget the size asked for by adding what the window needs around it. With a
// menu bar 22 pixels high, a client of 551x313 sits in a form of 551x335; asking for 700x500 then
// resizes the form to 700x522. The wait lets the layout catch up before a caller reads any
// geometry.
void ResizeClient(TMainForm& form, QSize client) {
  form.resize(client + (form.size() - ClientSize(form)));
  QTRY_COMPARE(ClientSize(form), client);
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  // "Zielordner öffnen" shows the target folder in the file manager once
  // there is one; a folder that is gone, or a system that cannot show it,
  // is said so in the log.
  void targetFolderOpensInTheFileManager_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("systemShows");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("logged");
    QTest::newRow("no target folder yet") << QString() << true << false << false << QString();
    QTest::newRow("the target folder") << "here" << true << true << true << QString();
    // The entry stays enabled for a folder that is gone: the folder is looked for when the entry
    // is chosen, and the file manager is then not asked at all.
    QTest::newRow("a folder that is gone") << "gone" << true << true << false << "gibt es nicht";
    // Here "shown" means that the system was asked; its refusal is what puts the line in the log.
    QTest::newRow("the system cannot")
        << "here" << false << true << true << "nicht im Dateimanager";
  }
  void targetFolderOpensInTheFileManager() {
    QFETCH(QString, folder);
    QFETCH(bool, systemShows);
    QFETCH(bool, enabled);
    QFETCH(bool, shown);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    // "weg" is never created inside the temporary folder, so it stands for a folder that is gone.
    // The existing one is written with native separators because the hook has to receive exactly
    // this string.
    const QString path = folder.isEmpty()   ? QString()
                         : folder == "gone" ? dir.filePath("weg")
                                            : QDir::toNativeSeparators(dir.path());
    TMainForm form;
    QStringList asked;
    // Stands in for the file manager: it records each folder it is asked for and answers as the
    // row says, so no real window opens.
    form.ShowFolder = [&](const QString& shownFolder) {
      asked << shownFolder;
      return systemShows;
    };
    // Without a folder the setter is not called, which leaves the form as it starts.
    if (!path.isEmpty()) {
      form.SetZielVerzeichnis(path.toStdString());
    }
    QAction* entry = MenuEntryOf(form, "mi_ZielordnerOeffnen");
    QCOMPARE(kalvoran::WithoutAccessKey(entry->text()), QStringLiteral("Zielordner \u00f6ffnen"));
    QCOMPARE(entry->isEnabled(), enabled);
    QVERIFY(MenuOf(form, "mi_Zieleinstellung")->actions().contains(entry));
    entry->trigger();
    QCOMPARE(asked, shown ? QStringList{path} : QStringList());
    kalvoran::LogMemo* log = MainMemoOf(form);
    QCOMPARE(log->LineCount(), logged.isEmpty() ? 0 : 1);
    if (!logged.isEmpty()) {
      QVERIFY2(log->Line(0).contains(logged), qPrintable(log->Line(0)));
      QVERIFY(log->Line(0).contains(path));
    }
  }

  // "Über Kalvoran" in "Hilfe", where Windows users look: the version, the
  // licence and its whole text, in a box that lets a run go on.
  void aboutNamesVersionAndLicence() {
    TMainForm form;
    form.show();
    QAction* entry = MenuEntryOf(form, "mi_Ueber");
    QCOMPARE(kalvoran::WithoutAccessKey(entry->text()), QStringLiteral("\u00dcber Kalvoran"));
    QVERIFY(MenuOf(form, "mi_Hilfe")->actions().contains(entry));
    // This has to return while the box is still open; a box running its own event loop would hold
    // the test here.
    entry->trigger();
    auto* box = form.findChild<QMessageBox*>("UeberKalvoran");
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QCOMPARE(box->windowTitle(), QStringLiteral("\u00dcber Kalvoran"));
    // Three numbers and a line break must follow the name, as in "Kalvoran 1.2.3" with the licence
    // on later lines.
    QVERIFY2(QRegularExpression("^Kalvoran \\d+\\.\\d+\\.\\d+\n").match(box->text()).hasMatch(),
             qPrintable(box->text()));
    QVERIFY(box->text().contains("MIT-Lizenz"));
    QVERIFY(box->text().contains("Copyright (c)"));
    QVERIFY(box->detailedText().startsWith("MIT License"));
    QVERIFY(box->detailedText().contains("WITHOUT WARRANTY OF ANY KIND"));
    box->close();
  }

  void windowAtStart() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran"));
    QCOMPARE(ClientSize(form), QSize(551, 313));
    QVERIFY(form.centralWidget()->y() >= form.menuBar()->height());

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal limits would fix the size; the window has no maximize button but can still be resized.
    QVERIFY(form.minimumSize() != form.maximumSize());

    // The log starts where the drop area ends and fills the rest: 116 + 197 = 313.
    QCOMPARE(MainMemoOf(form)->geometry(), QRect(0, 116, 551, 197));
    QCOMPARE(MainMemoOf(form)->LineCount(), 0);
    QCOMPARE(DropTarget1Of(form)->geometry(), QRect(0, 0, 551, 116));
    QCOMPARE(DropTarget1Of(form)->Text(), QStringLiteral("Datei(en) auf den Pfeil ziehen"));
    QVERIFY(DropTarget1Of(form)->isEnabled());
    QVERIFY(DropTarget1Of(form)->acceptDrops());
    QCOMPARE(AniIndicator1Of(form)->geometry(), QRect(422, 54, 61, 39));
    QVERIFY(!AniIndicator1Of(form)->isVisible());
  }

  // Shrunk as far as it goes, the window keeps the drop area whole, its
  // text on one line, and a few rows of the log.
  void smallestWindowStaysUsable() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Far below the minimum size, so Qt stops at that minimum and the checks below measure the
    // smallest window there is.
    form.resize(8, 8);
    QTRY_VERIFY(MainMemoOf(form)->isVisible());
    QCOMPARE(DropTarget1Of(form)->height(), 116);
    const int textWidth =
        DropTarget1Of(form)->fontMetrics().horizontalAdvance(DropTarget1Of(form)->Text());
    QVERIFY2(DropTarget1Of(form)->width() >= textWidth + 20,
             qPrintable(QString::number(textWidth)));
    QVERIFY(MainMemoOf(form)->viewport()->height() >=
            4 * MainMemoOf(form)->fontMetrics().lineSpacing());
  }

  // The log first, then the drop area; the log also hands Tab on.
  void tabOrder() {
    TMainForm form;
    form.show();
    // A widget has the keyboard focus only while its window is active.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    MainMemoOf(form)->setFocus();
    QTRY_VERIFY(MainMemoOf(form)->hasFocus());
    QTest::keyClick(MainMemoOf(form), Qt::Key_Tab);
    QTRY_VERIFY(DropTarget1Of(form)->hasFocus());
  }

  // F10 opens the first menu, whatever the style does with Alt.
  void keyboardOpensTheMenu() {
    TMainForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F10);
    QTRY_VERIFY(MenuOf(form, "mi_Einstellungen")->isVisible());
    QCOMPARE(form.menuBar()->activeAction(), MenuOf(form, "mi_Einstellungen")->menuAction());
  }

  // Alt alone makes the first menu title current, and it must look so.
  void altShowsWhereTheKeyboardIs() {
    TMainForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    MainMemoOf(form)->setFocus();
    QMenuBar* bar = form.menuBar();
    const QRect title = bar->actionGeometry(MenuOf(form, "mi_Einstellungen")->menuAction());
    // Taken before Alt is pressed, to compare with the same title once it is current.
    const QImage before = bar->grab(title).toImage();
    QTest::keyPress(MainMemoOf(form), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(MainMemoOf(form), Qt::Key_Alt);
    QCOMPARE(bar->activeAction(), MenuOf(form, "mi_Einstellungen")->menuAction());
    // Alt only marks the title; the menu itself stays closed.
    QVERIFY(!MenuOf(form, "mi_Einstellungen")->isVisible());
    QVERIFY(bar->grab(title).toImage() != before);
  }

  // The indicator scales with the client in each direction and is rounded to whole pixels, while
  // the drop area keeps its 116. At 800x400, x is 422 * 800 / 551 = 612.7, so 613, and the height
  // is 39 * 400 / 313 = 49.8, so 50.
  void resizeKeepsDropHeightAndScalesIndicator_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("indicator");
    QTest::newRow("double") << QSize(1102, 626) << QRect(844, 108, 122, 78);
    QTest::newRow("wider and lower") << QSize(800, 400) << QRect(613, 69, 89, 50);
    QTest::newRow("back to design") << QSize(551, 313) << QRect(422, 54, 61, 39);
  }
  void resizeKeepsDropHeightAndScalesIndicator() {
    QFETCH(QSize, client);
    QFETCH(QRect, indicator);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The detour makes the last row a real resize, since the form already starts at 551x313.
    ResizeClient(form, QSize(700, 500));
    ResizeClient(form, client);
    QCOMPARE(DropTarget1Of(form)->geometry(), QRect(0, 0, client.width(), 116));
    QCOMPARE(MainMemoOf(form)->geometry(), QRect(0, 116, client.width(), client.height() - 116));
    QCOMPARE(AniIndicator1Of(form)->geometry(), indicator);
  }

  void busyIndicatorTurnsOnlyWhileVisible() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!AniIndicator1Of(form)->IsTurning());
    AniIndicator1Of(form)->show();
    const int before = AniIndicator1Of(form)->HighlightedSpoke();
    // The spoke moves on only while events are processed, so this waits for it; after hide() the
    // indicator must have stopped at once.
    QTRY_VERIFY(AniIndicator1Of(form)->HighlightedSpoke() != before);
    AniIndicator1Of(form)->hide();
    QVERIFY(!AniIndicator1Of(form)->IsTurning());
  }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
