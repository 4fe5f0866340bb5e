// What stands in the drop area during a run keeps clear of the rest, down
// to the window's smallest size and up to large system fonts: the stop
// button and the busy indicator clear of the frame, the arrow and each
// other, the text clear of all three, every menu title in the bar. A click
// meant for the stop button as the run ends opens no dialog, and the focus
// ring is seen.
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "busy_indicator.h"
#include "drop_target.h"
#include "form_controls.h"
#include "main_form.h"
#include "run_share.h"
#include "window_run_observer.h"

using namespace kalvoran;
using namespace kalvoran::testing;

namespace {

const QString kClosingNote =
    QStringLiteral("Das Fenster wird geschlossen, sobald die Bearbeitung fertig ist.");
const QString kLongProgress = QStringLiteral("Datei 9999 von 9999 \u00b7 100 %");

QRectF InArea(const TMainForm& form, QWidget* widget) {
  return QRectF(
      QRect(DropTarget1Of(form)->mapFrom(widget->parentWidget(), widget->pos()), widget->size()));
}

}  // namespace

class DropAreaLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QApplication::setFont(QFont()); }

  void runFitsTheWindow_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("smallest");
    QTest::addColumn<QString>("text");
    for (const int points : {0, 12, 16, 20}) {
      for (const bool smallest : {true, false}) {
        for (const QString& text : {kLongProgress, kClosingNote}) {
          QTest::addRow("%s, %d pt, %s", smallest ? "smallest" : "design size", points,
                        text == kClosingNote ? "closing note" : "progress")
              << points << smallest << text;
        }
      }
    }
  }
  void runFitsTheWindow() {
    QFETCH(int, points);
    QFETCH(bool, smallest);
    QFETCH(QString, text);
    if (points > 0) {
      QFont font = QApplication::font();
      font.setPointSize(points);
      QApplication::setFont(font);
    }
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (smallest) form.resize(form.minimumSize());
    QTRY_COMPARE(form.size(), smallest ? form.minimumSize() : form.size());
    WindowRunObserver host(form, RunShareMeter({1}));
    RunProgress progress{0, 1, 0, 0};
    AniIndicator1Of(form)->show();
    host.WatchProgress(&progress);
    DropTarget* area = DropTarget1Of(form);
    area->SetText(text);

    const QRectF frame = QRectF(area->rect()).adjusted(2, 0, -2, -2);
    const QRectF button = InArea(form, StopButtonOf(form));
    const QRectF spinner = InArea(form, AniIndicator1Of(form));
    const DropTarget::Places places = area->PlacesNow();
    QVERIFY(frame.contains(button));
    QVERIFY(frame.contains(spinner));
    QVERIFY(!button.intersects(spinner));
    // The arrow is there, but for a note too long to leave it room.
    QVERIFY(!places.arrow.isEmpty() || text == kClosingNote);
    QVERIFY(!places.arrow.intersects(button));
    QVERIFY(!places.arrow.intersects(spinner));
    QVERIFY2(!places.text.intersects(places.arrow), qPrintable(text));
    QVERIFY(!places.text.intersects(button));
    QVERIFY(!places.text.intersects(spinner));
    for (QAction* menu : form.menuBar()->actions()) {
      const QRect title = form.menuBar()->actionGeometry(menu);
      QVERIFY2(!title.isEmpty() && title.right() < form.menuBar()->width(),
               qPrintable(menu->text()));
    }
    host.WatchProgress(nullptr);
  }

  // A click on "Abbrechen (Esc)" just as the run ends lands on the drop
  // area: a press on the button's place for a double-click's time is taken
  // as meant for the button. A press elsewhere, or later, opens the dialog.
  void clickMeantForTheStopButtonOpensNoDialog_data() {
    QTest::addColumn<bool>("onTheButtonsPlace");
    QTest::addColumn<bool>("later");
    QTest::addColumn<bool>("opens");
    QTest::newRow("on the button's place, at once") << true << false << false;
    QTest::newRow("elsewhere, at once") << false << false << true;
    QTest::newRow("on the button's place, later") << true << true << true;
  }
  void clickMeantForTheStopButtonOpensNoDialog() {
    QFETCH(bool, onTheButtonsPlace);
    QFETCH(bool, later);
    QFETCH(bool, opens);
    TMainForm form;
    int asked = 0;
    form.SelectFiles = [&](QWidget*, const QString&, const QString&) {
      ++asked;
      return QStringList();
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QPoint place;
    {
      WindowRunObserver host(form);
      RunProgress progress{0, 1, 0, 0};
      DropTarget1Of(form)->setEnabled(false);
      host.WatchProgress(&progress);
      place = InArea(form, StopButtonOf(form)).center().toPoint();
      host.WatchProgress(nullptr);
      DropTarget1Of(form)->setEnabled(true);
    }
    if (later) QTest::qWait(QApplication::doubleClickInterval() + 50);
    DropTarget* area = DropTarget1Of(form);
    const QPoint at = onTheButtonsPlace ? place : area->rect().center();
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(asked, opens ? 1 : 0);
    // A release without a press on the area (the press went to the button,
    // which then went) opens nothing either.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(area->rect().center()),
                        area->mapToGlobal(QPointF(area->rect().center())), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &release);
    QCOMPARE(asked, opens ? 1 : 0);
  }

  // Two units of the highlight colour along the area's sides, not a faint
  // dotted line.
  void focusRingIsSeen() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    DropTarget* area = DropTarget1Of(form);
    area->setFocus();
    QTRY_VERIFY(area->hasFocus());
    const QImage picture = area->grab().toImage();
    const QColor highlight = area->palette().color(QPalette::Highlight);
    const auto ringRows = [&](int x) {
      int rows = 0;
      for (int y = 20; y < picture.height() - 20; ++y) {
        const QColor seen = picture.pixelColor(x, y);
        rows += std::abs(seen.red() - highlight.red()) +
                    std::abs(seen.green() - highlight.green()) +
                    std::abs(seen.blue() - highlight.blue()) <
                60;
      }
      return rows;
    };
    const int inside = picture.height() - 40;
    QVERIFY2(ringRows(3) == inside || ringRows(2) == inside || ringRows(4) == inside,
             qPrintable(QString::number(ringRows(3))));
    QVERIFY(ringRows(picture.width() - 4) == inside || ringRows(picture.width() - 3) == inside);
  }
};

QTEST_MAIN(DropAreaLayoutTest)
#include "drop_area_layout_test.moc"
