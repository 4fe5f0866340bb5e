// The log's caret, as a read-only text view has one: the keys of the table
// in docs/log-view.md move it, Shift selects from where it began, the view
// follows it, a page keeps its place on screen, what the keys selected is
// copied, screen readers hear of every move, and it shows only with the
// focus.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QtTest>
#include <vector>

#include "log_memo.h"
#include "log_memo_accessible.h"

using kalvoran::LogMemo;
using Position = LogMemo::TextPosition;
using Row = LogMemo::RowPosition;

Q_DECLARE_METATYPE(Position)

namespace {

// A short line, one that wraps into several rows, one with a character
// outside the BMP (two UTF-16 units) and umlauts, and a last short one.
const QStringList kLines = {
    QStringLiteral("Datei A.DAT wird bearbeitet"),
    QStringLiteral("Feld0 Feld1 Feld2 Feld3 Feld4 Feld5 Feld6 Feld7 Feld8 Feld9 Feld10 Feld11 "
                   "Feld12 Feld13 Feld14 Feld15 Feld16 Feld17 Feld18 Feld19 Feld20 Feld21 Feld22 "
                   "Feld23 Feld24 Feld25 Feld26 Feld27 Feld28 Feld29 Feld30"),
    QStringLiteral("\U0001F600 Gr\u00fc\u00dfe"),
    QStringLiteral("Job done!"),
};

struct Told {
  QAccessible::Event type;
  int first;
  int second;
};
std::vector<Told> told;

void Record(QAccessibleEvent& event) {
  if (event.type() == QAccessible::TextCaretMoved) {
    const auto& caret = static_cast<QAccessibleTextCursorEvent&>(event);
    told.push_back({event.type(), caret.cursorPosition(), -1});
  } else if (event.type() == QAccessible::TextSelectionChanged) {
    const auto& selection = static_cast<QAccessibleTextSelectionEvent&>(event);
    told.push_back({event.type(), selection.selectionStart(), selection.selectionEnd()});
  }
}

}  // namespace

class LogCaretTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A caret that does not blink, so that pictures of it are the same.
    QApplication::setCursorFlashTime(0);
  }

  void init() {
    told.clear();
    log_ = std::make_unique<LogMemo>();
    // Wide enough for the short lines on one row in any system's font.
    log_->resize(460, 197);
    for (const QString& line : kLines) log_->AppendLine(line);
    log_->ShowPendingLines();
    log_->show();
    QVERIFY(QTest::qWaitForWindowExposed(log_.get()));
    log_->setFocus();
    QVERIFY(log_->RowCount(1) >= 3);
    for (const int line : {0, 2, 3}) QCOMPARE(log_->RowCount(line), 1);
  }
  void cleanup() {
    log_.reset();
    kalvoran::LogMemoAccessible::SetAnnouncer({});
  }

  // Positions are "line,column", or a name for one that depends on the
  // font: "row1" where the second row of the wrapped line begins, "below"
  // and "above" the place of the start on the next and previous row.
  void keysMoveTheCaret_data() {
    QTest::addColumn<QString>("anchorBefore");
    QTest::addColumn<QString>("caretBefore");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("anchorAfter");
    QTest::addColumn<QString>("caretAfter");
    const int none = 0;
    const int shift = Qt::ShiftModifier;
    const int control = Qt::ControlModifier;
    const auto row = [](const char* name, const char* anchorBefore, const char* caretBefore,
                        Qt::Key key, int modifiers, const char* anchorAfter,
                        const char* caretAfter) {
      QTest::newRow(name) << anchorBefore << caretBefore << int(key) << modifiers << anchorAfter
                          << caretAfter;
    };
    row("Right", "0,0", "0,0", Qt::Key_Right, none, "0,1", "0,1");
    row("Right over the line end", "0,27", "0,27", Qt::Key_Right, none, "1,0", "1,0");
    row("Right over a pair of units", "2,0", "2,0", Qt::Key_Right, none, "2,2", "2,2");
    row("Right at the end stays", "3,9", "3,9", Qt::Key_Right, none, "3,9", "3,9");
    row("Left over the line start", "1,0", "1,0", Qt::Key_Left, none, "0,27", "0,27");
    row("Left over a pair of units", "2,2", "2,2", Qt::Key_Left, none, "2,0", "2,0");
    row("Left at the start stays", "0,0", "0,0", Qt::Key_Left, none, "0,0", "0,0");
    row("Ctrl+Right to the next word", "0,12", "0,12", Qt::Key_Right, control, "0,17", "0,17");
    row("Ctrl+Left to the word's start", "0,17", "0,17", Qt::Key_Left, control, "0,12", "0,12");
    row("Home", "0,10", "0,10", Qt::Key_Home, none, "0,0", "0,0");
    row("Home on a wrapped row", "row1+3", "row1+3", Qt::Key_Home, none, "row1", "row1");
    row("End", "0,3", "0,3", Qt::Key_End, none, "0,27", "0,27");
    row("End on a wrapped row stays in it", "1,2", "1,2", Qt::Key_End, none, "row1-1", "row1-1");
    row("Ctrl+Home", "2,3", "2,3", Qt::Key_Home, control, "0,0", "0,0");
    row("Ctrl+End", "0,3", "0,3", Qt::Key_End, control, "3,9", "3,9");
    row("Down keeps the place across", "0,3", "0,3", Qt::Key_Down, none, "below", "below");
    row("Up keeps the place across", "row1+3", "row1+3", Qt::Key_Up, none, "above", "above");
    row("Up on the first row to the start", "0,5", "0,5", Qt::Key_Up, none, "0,0", "0,0");
    row("Down on the last row to the end", "3,2", "3,2", Qt::Key_Down, none, "3,9", "3,9");
    row("Shift+Right", "0,0", "0,0", Qt::Key_Right, shift, "0,0", "0,1");
    row("Shift+Down", "0,3", "0,3", Qt::Key_Down, shift, "0,3", "below");
    row("Shift+Home", "0,10", "0,10", Qt::Key_Home, shift, "0,10", "0,0");
    row("Shift+Ctrl+End", "0,3", "0,3", Qt::Key_End, shift | control, "0,3", "3,9");
    row("Shift+Left shrinks a selection", "0,2", "0,8", Qt::Key_Left, shift, "0,2", "0,7");
    row("Left ends a selection at its start", "0,8", "0,2", Qt::Key_Left, none, "0,2", "0,2");
    row("Right ends a selection at its end", "0,8", "0,2", Qt::Key_Right, none, "0,8", "0,8");
    row("Down ends a selection", "0,1", "0,3", Qt::Key_Down, none, "below", "below");
    row("Ctrl+A", "2,3", "2,3", Qt::Key_A, control, "0,0", "3,9");
  }
  void keysMoveTheCaret() {
    QFETCH(QString, anchorBefore);
    QFETCH(QString, caretBefore);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, anchorAfter);
    QFETCH(QString, caretAfter);
    const Position start = At(caretBefore, {});
    log_->Select(At(anchorBefore, {}), start);

    QTest::keyClick(log_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(log_->Anchor(), At(anchorAfter, start));
    QCOMPARE(log_->Cursor(), At(caretAfter, start));
  }

  // Down and Up keep to the place where they began, across a shorter line.
  void upAndDownKeepTheirPlaceAcrossAShortLine() {
    const int row1 = RowStart(1, 1);
    log_->Select({1, row1 + 12}, {1, row1 + 12});
    const QRect before = log_->CharacterRect(log_->Cursor());
    for (int i = 0; i < log_->RowCount(1); ++i) QTest::keyClick(log_.get(), Qt::Key_Down);
    QCOMPARE(log_->Cursor().line, 3);
    QCOMPARE(log_->Cursor().column, 9);  // the short last line's end
    for (int i = 0; i < log_->RowCount(1); ++i) QTest::keyClick(log_.get(), Qt::Key_Up);
    QCOMPARE(log_->Cursor(), Position({1, row1 + 12}));
    QCOMPARE(log_->CharacterRect(log_->Cursor()).left(), before.left());
  }

  // The view scrolls just enough to show the caret's row whole.
  void viewFollowsTheCaret() {
    for (int i = 0; i < 200; ++i) log_->AppendLine(QStringLiteral("Zeile %1").arg(i));
    log_->ShowPendingLines();
    QTest::keyClick(log_.get(), Qt::Key_Home, Qt::ControlModifier);
    const Row lastSeen = log_->LastWhollyVisibleRow();
    int presses = 0;
    while (log_->TopRow() == Row{}) {
      QTest::keyClick(log_.get(), Qt::Key_Down);
      QVERIFY(++presses < 100);
    }
    QCOMPARE(log_->TopRow(), RowAfter(Row{}));
    QCOMPARE(log_->LastWhollyVisibleRow(), RowAfter(lastSeen));
    QCOMPARE(log_->Cursor().line, RowAfter(lastSeen).line);

    QTest::keyClick(log_.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(log_->LastWhollyVisibleRow(), Row({203, 0}));
    QTest::keyClick(log_.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(log_->TopRow(), Row{});
  }

  // A page moves the view as it did without a caret; the caret keeps its
  // row on screen, and at the end of the log goes to its last row, then its
  // end.
  void pageKeysKeepTheCaretsPlaceOnScreen() {
    for (int i = 0; i < 200; ++i) log_->AppendLine(QStringLiteral("Zeile %1").arg(i));
    log_->ShowPendingLines();
    log_->ScrollToRow({10, 0});
    log_->Select({12, 3}, {12, 3});
    const Row lastSeen = log_->LastWhollyVisibleRow();

    QTest::keyClick(log_.get(), Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(log_->TopRow(), lastSeen);
    QCOMPARE(log_->Cursor(), Position({lastSeen.line + 2, 3}));
    QCOMPARE(log_->Anchor(), Position({12, 3}));
    QTest::keyClick(log_.get(), Qt::Key_PageUp);
    QCOMPARE(log_->TopRow(), Row({10, 0}));
    QCOMPARE(log_->Cursor(), Position({12, 3}));
    QVERIFY(!log_->HasSelection());

    QTest::keyClick(log_.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(log_.get(), Qt::Key_Up);
    const Row end = log_->TopRow();
    QTest::keyClick(log_.get(), Qt::Key_PageDown);
    QCOMPARE(log_->TopRow(), end);
    QCOMPARE(log_->Cursor().line, 203);
    QTest::keyClick(log_.get(), Qt::Key_PageDown);
    QCOMPARE(log_->Cursor(), Position({203, 9}));
  }

  void keyboardSelectionIsCopied() {
    QTest::keyClick(log_.get(), Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(log_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), kLines[0]);
    QTest::keyClick(log_.get(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i) QTest::keyClick(log_.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(log_.get(), Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(log_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), kLines.join('\n'));
  }

  // Screen readers follow the caret (a caret event for each move) and the
  // selection (an event each time it changes, with the caret's event).
  void caretAndSelectionAreAnnounced() {
    kalvoran::LogMemoAccessible::SetAnnouncer(Record);
    QTest::keyClick(log_.get(), Qt::Key_Right);
    QTest::keyClick(log_.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(log_.get(), Qt::Key_Down);
    QTest::keyClick(log_.get(), Qt::Key_Left, Qt::ControlModifier);
    const int line1 = int(kLines[0].size()) + 1;
    QCOMPARE(told.size(), std::size_t{6});
    QCOMPARE(told[0].type, QAccessible::TextCaretMoved);
    QCOMPARE(told[0].first, 1);
    QCOMPARE(told[1].type, QAccessible::TextSelectionChanged);
    QCOMPARE(told[1].first, 1);
    QCOMPARE(told[1].second, 2);
    QCOMPARE(told[2].type, QAccessible::TextCaretMoved);
    QCOMPARE(told[2].first, 2);
    QCOMPARE(told[3].type, QAccessible::TextSelectionChanged);  // the selection ends
    QCOMPARE(told[3].first, told[3].second);
    QCOMPARE(told[4].type, QAccessible::TextCaretMoved);
    QVERIFY(told[4].first > line1);
    QCOMPARE(told[5].type, QAccessible::TextCaretMoved);
    QCOMPARE(told[5].first, line1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(log_.get());
    QCOMPARE(accessible->textInterface()->cursorPosition(), line1);
  }

  // A line of the text's colour at the caret while the log has the focus,
  // and nothing there without it.
  void caretShowsOnlyWithTheFocus() {
    log_->Select({0, 6}, {0, 6});
    const QRect box = log_->CharacterRect({0, 6});
    const QImage focused =
        log_->viewport()->grab().toImage().copy(box.left() - 1, box.top(), 3, box.height());
    QVERIFY(log_->IsCaretShown());
    log_->clearFocus();
    QVERIFY(!log_->IsCaretShown());
    const QImage unfocused =
        log_->viewport()->grab().toImage().copy(box.left() - 1, box.top(), 3, box.height());
    QVERIFY(focused != unfocused);
    const QColor text = log_->palette().color(QPalette::Text);
    int caretPixels = 0;
    for (int y = 0; y < focused.height(); ++y) {
      for (int x = 0; x < focused.width(); ++x) caretPixels += focused.pixelColor(x, y) == text;
    }
    QVERIFY(caretPixels >= box.height() / 2);
  }

 private:
  // The column at which a row of a line begins, found on screen.
  int RowStart(int line, int row) {
    const QRect first = log_->CharacterRect({line, 0});
    for (int column = 1; column < kLines[line].size(); ++column) {
      const QRect box = log_->CharacterRect({line, column});
      if (box.top() >= first.top() + row * first.height()) return column;
    }
    return -1;
  }

  Position At(const QString& name, Position start) {
    const QRect box = log_->CharacterRect(start);
    if (name == "below" || name == "above") {
      const int y =
          name == "below" ? box.center().y() + box.height() : box.center().y() - box.height();
      return log_->PositionAt(QPoint(box.left(), y));
    }
    if (name.startsWith("row1")) return {1, RowStart(1, 1) + name.mid(4).toInt()};
    const QStringList parts = name.split(',');
    return {parts[0].toInt(), parts[1].toInt()};
  }

  Row RowAfter(Row row) {
    return row.row + 1 < log_->RowCount(row.line) ? Row{row.line, row.row + 1}
                                                  : Row{row.line + 1, 0};
  }

  std::unique_ptr<LogMemo> log_;
};

QTEST_MAIN(LogCaretTest)
#include "log_caret_test.moc"
