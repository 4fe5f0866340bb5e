#include "log_memo.h"

#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using kalvoran::LogMemo;
using Row = LogMemo::RowPosition;

namespace {

constexpr QSize kLogSize(551, 197);

void AppendNumbered(LogMemo& log, int count, const QString& prefix = QStringLiteral("Zeile")) {
  const int first = log.LineCount();
  for (int i = first; i < first + count; ++i) log.AppendLine(QString("%1 %2").arg(prefix).arg(i));
}

const QString kThreeLines = QStringLiteral(
    "Datei \"A.DAT\" wird bearbeitet\nDatei Format von \"A.DAT\" ist PD 2012.\nJob done!");

void AppendThreeLines(LogMemo& log) {
  for (const QString& line : kThreeLines.split(QLatin1Char('\n'))) log.AppendLine(line);
  log.ShowPendingLines();
}

// The row count rows below (or above) a row, counted as the user sees them.
Row RowsFrom(LogMemo& log, Row row, int count) {
  for (; count > 0; --count) {
    row = row.row + 1 < log.RowCount(row.line) ? Row{row.line, row.row + 1} : Row{row.line + 1, 0};
  }
  for (; count < 0; ++count) {
    row = row.row > 0 ? Row{row.line, row.row - 1}
                      : Row{row.line - 1, log.RowCount(row.line - 1) - 1};
  }
  return row;
}

// The column at which the second row of a wrapped first line begins.
int SecondRowStart(LogMemo& log) {
  const int rowHeight = log.fontMetrics().lineSpacing();
  const LogMemo::TextPosition position = log.PositionAt(QPoint(4, 4 + rowHeight * 3 / 2));
  return position.line == 0 ? position.column : -1;
}

}  // namespace

class LogMemoTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    log_ = std::make_unique<LogMemo>();
    log_->resize(kLogSize);
    log_->show();
    QVERIFY(QTest::qWaitForWindowExposed(log_.get()));
  }
  void cleanup() { log_.reset(); }

  // Where the user left the view, new lines leave it; they are only added
  // to the scroll range.
  void appendingNeverMovesTheView_data() {
    QTest::addColumn<int>("scrolledTo");
    QTest::newRow("top") << 0;
    QTest::newRow("middle") << 50;
    QTest::newRow("end") << -1;
  }
  void appendingNeverMovesTheView() {
    QFETCH(int, scrolledTo);
    QScrollBar* bar = log_->verticalScrollBar();
    AppendNumbered(*log_, 100);
    QCoreApplication::processEvents();
    QVERIFY(bar->maximum() > 50);
    bar->setValue(scrolledTo < 0 ? bar->maximum() : scrolledTo);
    const int first = log_->TopRow().line;
    const int maximum = bar->maximum();

    AppendNumbered(*log_, 20, QStringLiteral("mehr"));
    QCoreApplication::processEvents();
    QCOMPARE(log_->TopRow().line, first);
    QCOMPARE(bar->maximum(), maximum + 20);
    QCOMPARE(log_->LineCount(), 120);
    QCOMPARE(log_->Line(119), QStringLiteral("mehr 119"));

    // The end of the scroll range shows the last line.
    bar->setValue(bar->maximum());
    QCOMPARE(log_->LastWhollyVisibleRow(), Row({119, 0}));
  }

  // What a standard read-only text view does from the keyboard and the
  // wheel, from a view scrolled into the middle of a log of wrapped lines,
  // the caret out of sight at the start (the caret's own keys:
  // log_caret_test).
  // "page" is the last row seen whole before: it becomes the top row.
  void navigationAsTextViewsDo_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("wheelNotches");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << 0 << "page down";
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 0 << "page down";
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << 0 << "page up";
    QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << 0 << "page up";
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << 0 << "row down";
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << 0 << "row up";
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0 << "top";
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << 0 << "end";
    QTest::newRow("wheel down a notch") << 0 << 0 << -1 << "wheel rows down";
    QTest::newRow("wheel up a notch") << 0 << 0 << 1 << "wheel rows up";
  }
  void navigationAsTextViewsDo() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, wheelNotches);
    QFETCH(QString, expected);
    for (int i = 0; i < 200; ++i) {
      log_->AppendLine(QString("Datei \"C:\\Preise\\Lieferanten mit einem recht langen Namen "
                               "f\u00fcr das Jahr 2026\\Unterordner\\"
                               "PL%1.DAT\" wird bearbeitet")
                           .arg(i));
    }
    log_->ShowPendingLines();
    QVERIFY(log_->RowCount(0) >= 2);
    log_->ScrollToRow({100, 1});
    const Row start = log_->TopRow();
    QCOMPARE(start, Row({100, 1}));
    const Row lastSeen = log_->LastWhollyVisibleRow();
    if (wheelNotches != 0) {
      const QPointF at(20, 20);
      QWheelEvent wheel(at, log_->viewport()->mapToGlobal(at), QPoint(),
                        QPoint(0, wheelNotches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(log_->viewport(), &wheel);
    } else {
      QTest::keyClick(log_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    const int wheelRows = QApplication::wheelScrollLines();
    const Row top = log_->TopRow();
    if (expected == "page down") QCOMPARE(top, lastSeen);
    if (expected == "page up") {
      QCOMPARE(log_->LastWhollyVisibleRow(), start);
      QVERIFY(top < start);
    }
    if (expected == "row down") QCOMPARE(top, RowsFrom(*log_, start, 1));
    if (expected == "row up") QCOMPARE(top, RowsFrom(*log_, start, -1));
    if (expected == "top") QCOMPARE(top, Row{});
    if (expected == "end") {
      QCOMPARE(log_->LastWhollyVisibleRow(), Row({199, log_->RowCount(199) - 1}));
    }
    if (expected == "wheel rows down") QCOMPARE(top, RowsFrom(*log_, start, wheelRows));
    if (expected == "wheel rows up") QCOMPARE(top, RowsFrom(*log_, start, -wheelRows));
  }

  // An empty log takes every key, click and turn of the wheel calmly.
  void emptyLogTakesEveryInput() {
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Up,
                              Qt::Key_End, Qt::Key_Home, Qt::Key_Space}) {
      QTest::keyClick(log_.get(), key);
    }
    QTest::keyClick(log_.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log_.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::mouseDClick(log_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    log_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(log_->TopRow(), Row{});
    QVERIFY(!log_->HasSelection());
  }

  // Selecting as text views do: a double-click takes a word, a third click
  // the line, Shift+click extends, Ctrl+A takes all; each is copied whole.
  void selectionAsTextViewsDo_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("copied");
    QTest::newRow("double-click") << "double"
                                  << "Format";
    QTest::newRow("triple-click") << "triple"
                                  << "Datei Format von \"A.DAT\" ist PD 2012.";
    QTest::newRow("Shift+click") << "shift"
                                 << "Format von \"A.DAT\" ist PD 2012.\nJob";
    QTest::newRow("Ctrl+A") << "all" << kThreeLines;
  }
  void selectionAsTextViewsDo() {
    QFETCH(QString, gesture);
    QFETCH(QString, copied);
    AppendThreeLines(*log_);
    const QFontMetrics metrics = log_->fontMetrics();
    const int row = metrics.lineSpacing();
    const QPoint onFormat(4 + metrics.horizontalAdvance(QStringLiteral("Datei Fo")),
                          4 + row * 3 / 2);
    const QPoint afterJob(4 + metrics.horizontalAdvance(QStringLiteral("Job")), 4 + row * 5 / 2);
    QWidget* surface = log_->viewport();
    if (gesture == "double" || gesture == "triple") {
      QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, onFormat);
      if (gesture == "triple") QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, onFormat);
    } else if (gesture == "shift") {
      const QPoint beforeFormat(4 + metrics.horizontalAdvance(QStringLiteral("Datei ")),
                                onFormat.y());
      QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, beforeFormat);
      QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, afterJob);
    } else {
      QTest::keyClick(log_.get(), Qt::Key_A, Qt::ControlModifier);
    }
    QTest::keyClick(log_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
  }

  // A double-click followed by a drag keeps the word and takes whole words
  // up to the pointer, on either side and onto other lines.
  void doubleClickDragExtendsByWords_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("toLine");
    QTest::addColumn<QString>("toInside");
    QTest::addColumn<QString>("selected");
    QTest::newRow("forward") << "Format" << 1 << "Datei Format von \"A.DAT\" ist P"
                             << "Format von \"A.DAT\" ist PD";
    QTest::newRow("backward") << "ist" << 1 << "Datei Form"
                              << "Format von \"A.DAT\" ist";
    QTest::newRow("onto the next line") << "2012" << 2 << "Jo"
                                        << "2012.\nJob";
  }
  void doubleClickDragExtendsByWords() {
    QFETCH(QString, word);
    QFETCH(int, toLine);
    QFETCH(QString, toInside);
    QFETCH(QString, selected);
    AppendThreeLines(*log_);
    const QFontMetrics metrics = log_->fontMetrics();
    const QString line = log_->Line(1);
    const int row = metrics.lineSpacing();
    const QPoint onWord(4 + metrics.horizontalAdvance(line.left(line.indexOf(word) + 1)),
                        4 + row * 3 / 2);
    const QPoint target(4 + metrics.horizontalAdvance(toInside), 4 + row * toLine + row / 2);
    QWidget* surface = log_->viewport();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton, buttons,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(surface, &event);
    };
    send(QEvent::MouseButtonPress, onWord, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, onWord, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, onWord, Qt::LeftButton);
    QCOMPARE(QString::fromUtf8(log_->SelectedUtf8()), word);
    send(QEvent::MouseMove, target, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, target, Qt::NoButton);
    QCOMPARE(QString::fromUtf8(log_->SelectedUtf8()), selected);
  }

  // With a later row of a wrapped line at the top, nothing of the row above
  // it shows in the margin: here the highlight of a selected line would.
  void noStripOfTheRowAbove() {
    log_->resize(300, kLogSize.height());
    QString line;
    for (int i = 0; line.size() < 400; ++i) line += QString("gepflegt%1 ").arg(i);
    log_->AppendLine(line);
    AppendNumbered(*log_, 30);
    log_->ShowPendingLines();
    log_->Select({0, 0}, {0, static_cast<int>(line.size())});
    log_->ScrollToRow({0, 2});
    QCOMPARE(log_->TopRow(), (Row{0, 2}));
    log_->clearFocus();
    const QImage picture = log_->viewport()->grab().toImage();
    const QRgb base = log_->palette().color(QPalette::Base).rgb();
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        QVERIFY2(picture.pixel(x, y) == base, qPrintable(QString("at %1,%2").arg(x).arg(y)));
      }
    }
  }

  // Narrow, wide and back: the same row is at the top again, as in text
  // views; resizing never counts as the user's scroll.
  void narrowWideAndBackReturnsToTheRow_data() {
    QTest::addColumn<int>("narrow");
    QTest::addColumn<int>("wide");
    QTest::addColumn<int>("row");
    for (const int narrow : {260, 300, 551}) {
      for (const int row : {1, 2, 3}) {
        QTest::addRow("%d px, row %d", narrow, row) << narrow << narrow * 2 - 23 << row;
      }
    }
  }
  void narrowWideAndBackReturnsToTheRow() {
    QFETCH(int, narrow);
    QFETCH(int, wide);
    QFETCH(int, row);
    log_->resize(narrow, kLogSize.height());
    QString line;
    for (int i = 0; line.size() < 600; ++i) line += QString("Wort%1 ").arg(i * 37 % 1000);
    log_->AppendLine(line);
    AppendNumbered(*log_, 100);
    log_->ShowPendingLines();
    QTRY_COMPARE(log_->width(), narrow);
    QTRY_VERIFY(log_->verticalScrollBar()->isVisible());
    log_->ScrollToRow({0, row});
    const Row before = log_->TopRow();
    const LogMemo::TextPosition shown = log_->PositionAt(QPoint(4, 5));
    log_->resize(wide, kLogSize.height());
    QTRY_COMPARE(log_->width(), wide);
    log_->resize(narrow, kLogSize.height());
    QTRY_COMPARE(log_->width(), narrow);
    QCOMPARE(log_->TopRow(), before);
    QCOMPARE(log_->PositionAt(QPoint(4, 5)), shown);
  }

  // A drag held below the log scrolls it on its own, row by row, and the
  // selection follows.
  void dragHeldPastTheEdgeScrolls() {
    AppendNumbered(*log_, 100);
    log_->ShowPendingLines();
    log_->ScrollToRow({0, 0});
    QWidget* surface = log_->viewport();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(surface, QPoint(10, surface->height() + 20));
    QTRY_VERIFY(log_->TopRow().line >= 5);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier,
                        QPoint(10, surface->height() + 20));
    const int top = log_->TopRow().line;
    QTest::qWait(200);
    QCOMPARE(log_->TopRow().line, top);
    QVERIFY(QString::fromUtf8(log_->SelectedUtf8()).count(QLatin1Char('\n')) >= top);
  }

  // Lines selected whole are highlighted to the right edge; the rest is not.
  void wholeSelectedLinesAreHighlightedToTheEdge() {
    AppendThreeLines(*log_);
    log_->Select({0, 0}, {2, 0});
    const QImage picture = log_->viewport()->grab().toImage();
    const int row = log_->fontMetrics().lineSpacing();
    const int x = picture.width() - 10;
    const QColor highlight = log_->palette().color(QPalette::Highlight);
    QCOMPARE(picture.pixelColor(x, 4 + row / 2), highlight);
    QCOMPARE(picture.pixelColor(x, 4 + row * 3 / 2), highlight);
    QVERIFY(picture.pixelColor(x, 4 + row * 5 / 2) != highlight);
  }

  // Focus is seen: the picture with focus differs from the one without.
  void focusIsVisible() {
    AppendThreeLines(*log_);
    QApplication::setActiveWindow(log_.get());
    log_->setFocus();
    QTRY_VERIFY(log_->hasFocus());
    const QImage focused = log_->viewport()->grab().toImage();
    log_->clearFocus();
    QTRY_VERIFY(!log_->hasFocus());
    QVERIFY(log_->viewport()->grab().toImage() != focused);
  }

  // A file name that is not UTF-8 is shown, and copied, with a replacement
  // character; the copy is valid UTF-8.
  void lineThatIsNotUtf8IsKeptReadable() {
    log_->AppendLine(std::string_view("Datei \"PREIS\xe4.DAT\" wird bearbeitet"));
    log_->SelectAll();
    QCOMPARE(log_->Line(0), QStringLiteral("Datei \"PREIS\ufffd.DAT\" wird bearbeitet"));
    QCOMPARE(log_->SelectedUtf8(), QByteArray("Datei \"PREIS\xef\xbf\xbd.DAT\" wird bearbeitet"));
  }

  // Word wrap at the log's width, and again after the width changes.
  void longLineWrapsAndFollowsAResize() {
    QString line;
    for (int i = 0; line.size() < 400; ++i) line += QString("Wort%1 ").arg(i);
    log_->AppendLine(line);
    log_->AppendLine(QStringLiteral("danach"));
    log_->ShowPendingLines();
    const int narrow = SecondRowStart(*log_);
    QVERIFY2(narrow > 0, "the long line fills more than one row");
    QCOMPARE(line[narrow - 1], QLatin1Char(' '));

    log_->resize(kLogSize.width() * 2, kLogSize.height());
    QTRY_VERIFY(SecondRowStart(*log_) > narrow);
    const int wide = SecondRowStart(*log_);
    QCOMPARE(line[wide - 1], QLatin1Char(' '));

    log_->resize(kLogSize);
    QTRY_COMPARE(SecondRowStart(*log_), narrow);
    QVERIFY(!log_->horizontalScrollBar()->isVisible());
  }

  // A mouse drag from inside the first line to inside the third, then
  // Ctrl+C.
  void mouseSelectionIsCopied() {
    log_->AppendLine(QStringLiteral("Datei \"A.DAT\" wird bearbeitet"));
    log_->AppendLine(QStringLiteral("Datei Format von \"A.DAT\" ist PD 2012."));
    log_->AppendLine(QStringLiteral("Job done!"));
    log_->ShowPendingLines();
    const int row = log_->fontMetrics().lineSpacing();
    const int x1 = 4 + log_->fontMetrics().horizontalAdvance(QStringLiteral("Datei "));
    const int x3 = 4 + log_->fontMetrics().horizontalAdvance(QStringLiteral("Job"));
    QWidget* surface = log_->viewport();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(x1, 4 + row / 2));
    QTest::mouseMove(surface, QPoint(x3, 4 + row * 5 / 2));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(x3, 4 + row * 5 / 2));
    QTest::keyClick(log_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("\"A.DAT\" wird bearbeitet\n"
                            "Datei Format von \"A.DAT\" ist PD 2012.\n"
                            "Job"));
  }

  // The context menu speaks German; "Alles auswählen" then "Kopieren". It
  // is open when the event that asked for it returns: no loop of its own
  // holds whoever handed the event loop its turn (a run, for one).
  void contextMenuSelectsAllAndCopies() {
    AppendNumbered(*log_, 3);
    log_->ShowPendingLines();
    QGuiApplication::clipboard()->clear();
    QStringList entries;
    const auto chooseFromMenu = [&](const QString& entry) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                              log_->viewport()->mapToGlobal(QPoint(20, 20)));
      QCoreApplication::sendEvent(log_->viewport(), &event);
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      entries.clear();
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) entries << action->text();
      }
      for (QAction* action : menu->actions()) {
        if (action->text() == entry) action->trigger();
      }
      const QPointer<QMenu> closed(menu);
      menu->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(closed.isNull());
    };
    chooseFromMenu(QStringLiteral("Alles ausw\u00e4hlen"));
    QCOMPARE(entries, QStringList({"&Kopieren", "Alles ausw\u00e4hlen"}));
    chooseFromMenu(QStringLiteral("&Kopieren"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Zeile 0\nZeile 1\nZeile 2"));
  }

 private:
  std::unique_ptr<LogMemo> log_;
};

QTEST_MAIN(LogMemoTest)
#include "log_memo_test.moc"
