#include "main_form.h"

#include <QMenuBar>
#include <QtTest>

#include "busy_indicator.h"
#include "drop_target.h"
#include "log_memo.h"
#include "settings_menu.h"

using kalvoran::TMainForm;

namespace {

QSize ClientSize(const TMainForm& form) { return form.centralWidget()->size(); }

void ResizeClient(TMainForm& form, QSize client) {
  form.resize(client + (form.size() - ClientSize(form)));
  QTRY_COMPARE(ClientSize(form), client);
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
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
    QVERIFY(form.minimumSize() != form.maximumSize());

    QCOMPARE(form.MainMemo->geometry(), QRect(0, 116, 551, 197));
    QCOMPARE(form.MainMemo->LineCount(), 0);
    QCOMPARE(form.DropTarget1->geometry(), QRect(0, 0, 551, 116));
    QCOMPARE(form.DropTarget1->Text(), QStringLiteral("Datei(en) auf den Pfeil ziehen"));
    QVERIFY(form.DropTarget1->isEnabled());
    QVERIFY(form.DropTarget1->acceptDrops());
    QCOMPARE(form.AniIndicator1->geometry(), QRect(422, 54, 61, 39));
    QVERIFY(!form.AniIndicator1->isVisible());
  }

  // Shrunk as far as it goes, the window keeps the drop area whole, its
  // text on one line, and a few rows of the log.
  void smallestWindowStaysUsable() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(8, 8);
    QTRY_VERIFY(form.MainMemo->isVisible());
    QCOMPARE(form.DropTarget1->height(), 116);
    const int textWidth =
        form.DropTarget1->fontMetrics().horizontalAdvance(form.DropTarget1->Text());
    QVERIFY2(form.DropTarget1->width() >= textWidth + 20, qPrintable(QString::number(textWidth)));
    QVERIFY(form.MainMemo->viewport()->height() >= 4 * form.MainMemo->fontMetrics().lineSpacing());
  }

  // The log first, then the drop area; the log also hands Tab on.
  void tabOrder() {
    TMainForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.MainMemo->setFocus();
    QTRY_VERIFY(form.MainMemo->hasFocus());
    QTest::keyClick(form.MainMemo, Qt::Key_Tab);
    QTRY_VERIFY(form.DropTarget1->hasFocus());
  }

  // F10 opens the first menu, whatever the style does with Alt.
  void keyboardOpensTheMenu() {
    TMainForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F10);
    QTRY_VERIFY(form.MainMenu->mi_Einstellungen->isVisible());
    QCOMPARE(form.menuBar()->activeAction(), form.MainMenu->mi_Einstellungen->menuAction());
  }

  // Alt alone makes the first menu title current, and it must look so.
  void altShowsWhereTheKeyboardIs() {
    TMainForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.MainMemo->setFocus();
    QMenuBar* bar = form.menuBar();
    const QRect title = bar->actionGeometry(form.MainMenu->mi_Einstellungen->menuAction());
    const QImage before = bar->grab(title).toImage();
    QTest::keyPress(form.MainMemo, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(form.MainMemo, Qt::Key_Alt);
    QCOMPARE(bar->activeAction(), form.MainMenu->mi_Einstellungen->menuAction());
    QVERIFY(!form.MainMenu->mi_Einstellungen->isVisible());
    QVERIFY(bar->grab(title).toImage() != before);
  }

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
    ResizeClient(form, QSize(700, 500));
    ResizeClient(form, client);
    QCOMPARE(form.DropTarget1->geometry(), QRect(0, 0, client.width(), 116));
    QCOMPARE(form.MainMemo->geometry(), QRect(0, 116, client.width(), client.height() - 116));
    QCOMPARE(form.AniIndicator1->geometry(), indicator);
  }

  void busyIndicatorTurnsOnlyWhileVisible() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.AniIndicator1->IsTurning());
    form.AniIndicator1->show();
    const int before = form.AniIndicator1->HighlightedSpoke();
    QTRY_VERIFY(form.AniIndicator1->HighlightedSpoke() != before);
    form.AniIndicator1->hide();
    QVERIFY(!form.AniIndicator1->IsTurning());
  }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
