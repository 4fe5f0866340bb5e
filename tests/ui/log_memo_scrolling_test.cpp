// Paging through a log whose lines wrap: every row is seen whole on some
// page, none is skipped, and the end fills the view. Across widths, fonts,
// view heights, and with the keys as with the scroll bar.
#include <QScrollBar>
#include <QtTest>
#include <optional>

#include "log_memo.h"

using kalvoran::LogMemo;
using Row = LogMemo::RowPosition;

namespace {

// What a run logs for files in a folder with a long name, a rejected record
// that wraps into many rows, an empty line, and short lines.
void AppendRunLog(LogMemo& log) {
  const QString folder = QStringLiteral(
      "C:\\Users\\Sachbearbeiterin\\Dokumente\\Preise\\2026\\"
      "Lieferanten mit langem Namen\\");
  for (int file = 0; file < 24; ++file) {
    const QString path = folder + QString("PL%1.DAT").arg(2000 + file);
    log.AppendLine("Datei \"" + path + "\" wird bearbeitet");
    log.AppendLine("Datei Format von \"" + path + "\" ist PD 2012.");
    log.AppendLine("Schreibe Zeilen in Datei " + path + ".csv.");
    if (file == 11) {
      QString record;
      for (int i = 0; record.size() < 4000; ++i) record += QString("Feld%1 ").arg(i);
      log.AppendLine("Zeile: \"" + record + "\"");
      log.AppendLine(QString());
    }
    log.AppendLine(QString::number(file * 7) + " Zeilen in Datei " + path + ".csv geschrieben.");
    log.AppendLine("Datei \"" + path + "\" konvertiert.");
  }
  log.AppendLine(QStringLiteral("Job done!"));
  log.ShowPendingLines();
}

std::optional<Row> Next(LogMemo& log, Row row) {
  if (row.row + 1 < log.RowCount(row.line)) return Row{row.line, row.row + 1};
  if (row.line + 1 < log.LineCount()) return Row{row.line + 1, 0};
  return std::nullopt;
}

std::optional<Row> Previous(LogMemo& log, Row row) {
  if (row.row > 0) return Row{row.line, row.row - 1};
  if (row.line > 0) return Row{row.line - 1, log.RowCount(row.line - 1) - 1};
  return std::nullopt;
}

Row LastRow(LogMemo& log) { return {log.LineCount() - 1, log.RowCount(log.LineCount() - 1) - 1}; }

QString Text(Row row) { return QString("%1.%2").arg(row.line).arg(row.row); }

void Page(LogMemo& log, bool down, bool byScrollBar) {
  if (byScrollBar) {
    log.verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderPageStepAdd
                                                : QAbstractSlider::SliderPageStepSub);
  } else {
    QTest::keyClick(&log, down ? Qt::Key_PageDown : Qt::Key_PageUp);
  }
}

}  // namespace

class LogMemoScrollingTest : public QObject {
  Q_OBJECT

 private slots:
  void pagingShowsEveryRowAndEndsFull_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("byScrollBar");
    QTest::newRow("window's log, keys") << 551 << 197 << 0 << false;
    QTest::newRow("window's log, scroll bar") << 551 << 197 << 0 << true;
    QTest::newRow("narrow, large type") << 260 << 197 << 16 << false;
    QTest::newRow("narrow and low, scroll bar") << 200 << 90 << 0 << true;
    QTest::newRow("wide and tall, small type") << 1100 << 600 << 7 << false;
    QTest::newRow("low view, large type") << 551 << 70 << 20 << true;
  }
  void pagingShowsEveryRowAndEndsFull() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, pointSize);
    QFETCH(bool, byScrollBar);
    LogMemo log;
    if (pointSize > 0) {
      QFont font = log.font();
      font.setPointSize(pointSize);
      log.setFont(font);
    }
    log.resize(width, height);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    AppendRunLog(log);
    const Row last = LastRow(log);

    QTest::keyClick(&log, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(log.TopRow(), Row{});
    int pages = 0;
    // Down: each page starts no later than the row after the last one seen
    // whole before it.
    while (log.LastWhollyVisibleRow() != last) {
      const Row top = log.TopRow();
      const std::optional<Row> firstUnseen = Next(log, log.LastWhollyVisibleRow());
      QVERIFY(firstUnseen);
      Page(log, true, byScrollBar);
      QVERIFY2(log.TopRow() > top, qPrintable(Text(top)));
      QVERIFY2(log.TopRow() <= *firstUnseen,
               qPrintable(Text(log.TopRow()) + " after " + Text(*firstUnseen)));
      QVERIFY(++pages < 2000);
    }
    QVERIFY(pages >= 2);
    const Row end = log.TopRow();
    Page(log, true, byScrollBar);
    QCOMPARE(log.TopRow(), end);
    QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());

    // The end is full: one row higher, the last row is no longer seen whole.
    QTest::keyClick(&log, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(log.TopRow(), end);
    QCOMPARE(log.LastWhollyVisibleRow(), last);
    if (end != Row{}) {
      log.ScrollToRow(*Previous(log, end));
      QVERIFY(log.LastWhollyVisibleRow() < last);
      log.ScrollToRow(end);
    }

    // Up: the row above each page's top is seen whole on the next page.
    while (log.TopRow() != Row{}) {
      const Row top = log.TopRow();
      const Row lastUnseen = *Previous(log, top);
      Page(log, false, byScrollBar);
      QVERIFY2(log.TopRow() < top, qPrintable(Text(top)));
      QVERIFY2(log.LastWhollyVisibleRow() >= lastUnseen,
               qPrintable(Text(log.LastWhollyVisibleRow()) + " before " + Text(lastUnseen)));
      QVERIFY(--pages > -2000);
    }
  }

  // A line taller than the view: Ctrl+Down shows one more row of it each time,
  // and the wheel a few.
  void tallLineIsReadRowByRow() {
    LogMemo log;
    log.resize(300, 120);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    log.AppendLine(QStringLiteral("davor"));
    QString record;
    for (int i = 0; record.size() < 3000; ++i) record += QString("Feld%1 ").arg(i);
    log.AppendLine(record);
    log.AppendLine(QStringLiteral("danach"));
    log.ShowPendingLines();
    log.ScrollToRow({0, 0});
    const int rows = log.RowCount(1);
    QVERIFY(rows * log.fontMetrics().lineSpacing() > 3 * log.viewport()->height());

    QTest::keyClick(&log, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(log.TopRow(), Row({1, 0}));
    for (int row = 1; row < rows; ++row) {
      QTest::keyClick(&log, Qt::Key_Down, Qt::ControlModifier);
      if (log.TopRow() == Row({1, row - 1})) break;  // the end of the log holds it
      QCOMPARE(log.TopRow(), Row({1, row}));
    }
    QTest::keyClick(&log, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&log, Qt::Key_Down, Qt::ControlModifier);
    QWheelEvent wheel(QPointF(20, 20), log.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(log.viewport(), &wheel);
    QCOMPARE(log.TopRow(), Row({1, QApplication::wheelScrollLines()}));
  }

  // Resizing keeps the first line shown at the top; the scroll bar's end is
  // the end of the text, and dragging it anywhere else shows that line.
  void resizeKeepsTheFirstLineAndTheBarFollows() {
    LogMemo log;
    log.resize(551, 197);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    AppendRunLog(log);
    QScrollBar* bar = log.verticalScrollBar();
    bar->setValue(40);
    QCOMPARE(log.TopRow(), Row({40, 0}));
    for (const int width : {300, 900, 551}) {
      log.resize(width, 197);
      QTRY_COMPARE(log.viewport()->width(), width - (log.width() - log.viewport()->width()));
      QCOMPARE(log.TopRow().line, 40);
      QCOMPARE(bar->value(), 40);
    }
    bar->setValue(bar->maximum());
    QCOMPARE(log.LastWhollyVisibleRow(), LastRow(log));
    bar->setValue(0);
    QCOMPARE(log.TopRow(), Row{});
  }

  // The bar is there exactly when the text does not fit, and follows the log
  // as it grows: lines appended to a log that fitted bring it up.
  void scrollBarShowsWhenTheTextDoesNotFit() {
    LogMemo log;
    log.resize(551, 197);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    log.AppendLine(QStringLiteral("Job done!"));
    log.ShowPendingLines();
    QTest::qWait(0);
    QVERIFY(!log.verticalScrollBar()->isVisible());
    AppendRunLog(log);
    QTRY_VERIFY(log.verticalScrollBar()->isVisible());
  }

  // A view that shows the end follows new lines, as a terminal does; one
  // scrolled back stays where the reader is, and follows again once it is
  // back at the end.
  void viewFollowsNewLinesOnlyFromTheEnd() {
    LogMemo log;
    log.resize(551, 197);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    AppendRunLog(log);
    log.ShowPendingLines();
    QCOMPARE(log.LastWhollyVisibleRow(), LastRow(log));

    log.ScrollToRow({10, 0});
    AppendRunLog(log);
    log.ShowPendingLines();
    QCOMPARE(log.TopRow(), Row({10, 0}));

    log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum());
    log.AppendLine(QStringLiteral("Job done!"));
    log.ShowPendingLines();
    QCOMPARE(log.LastWhollyVisibleRow(), LastRow(log));
  }

  // A line is brought into view only when it is not wholly seen.
  void showLineScrollsOnlyWhenNeeded() {
    LogMemo log;
    log.resize(551, 197);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    AppendRunLog(log);
    log.ShowPendingLines();
    log.ScrollToRow({20, 0});
    log.ShowLine(21);
    QCOMPARE(log.TopRow(), Row({20, 0}));
    log.ShowLine(3);
    QCOMPARE(log.TopRow(), Row({3, 0}));
  }
};

QTEST_MAIN(LogMemoScrollingTest)
#include "log_memo_scrolling_test.moc"
