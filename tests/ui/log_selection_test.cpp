// The log's selection without a view: which bytes a selection between two
// UTF-16 places takes from the stored UTF-8, and how clicks, double-clicks
// and drags move its ends.
#include "log_selection.h"

#include <QtTest>
#include <string>

using kalvoran::LogLines;
using kalvoran::LogSelection;
using Position = kalvoran::LogTextPosition;

Q_DECLARE_METATYPE(Position)

namespace {

// "ä" is two bytes, "€" three, "😀" four bytes and two UTF-16 units.
LogLines SampleLog() {
  LogLines lines;
  lines.Append("Datei \"M\xC3\xBCller.DAT\" wird bearbeitet");
  lines.Append("Preis 3 \xE2\x82\xAC \xF0\x9F\x98\x80 fertig");
  lines.Append("");
  lines.Append("Job done!");
  return lines;
}

}  // namespace

class LogSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void selectedBytes_data() {
    QTest::addColumn<Position>("from");
    QTest::addColumn<Position>("to");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << Position{1, 3} << Position{1, 3} << QByteArray();
    QTest::newRow("a two-byte letter")
        << Position{0, 7} << Position{0, 13} << QByteArray("M\xC3\xBCller");
    QTest::newRow("past a four-byte character")
        << Position{1, 8} << Position{1, 19} << QByteArray("\xE2\x82\xAC \xF0\x9F\x98\x80 fertig");
    QTest::newRow("backwards") << Position{0, 13} << Position{0, 7} << QByteArray("M\xC3\xBCller");
    QTest::newRow("across lines, an empty one among them")
        << Position{1, 16} << Position{3, 3} << QByteArray("tig\n\nJob");
    QTest::newRow("columns past the line end")
        << Position{2, 5} << Position{3, 99} << QByteArray("\nJob done!");
    QTest::newRow("lines past the end") << Position{3, 4} << Position{9, 0} << QByteArray("done!");
    QTest::newRow("wholly past the end") << Position{5, 0} << Position{9, 0} << QByteArray();
  }
  void selectedBytes() {
    QFETCH(Position, from);
    QFETCH(Position, to);
    QFETCH(QByteArray, bytes);
    const LogLines lines = SampleLog();
    LogSelection selection(lines);
    selection.Select(from, to);
    QCOMPARE(selection.SelectedUtf8(), bytes);
    QCOMPARE(selection.IsEmpty(), from == to);
  }

  void allAndLines() {
    const LogLines lines = SampleLog();
    LogSelection selection(lines);
    QCOMPARE(selection.EndOfText(), (Position{3, 9}));
    selection.SelectAll();
    QCOMPARE(selection.SelectedUtf8().count('\n'), 3);
    QVERIFY(selection.SelectLine(1));
    QCOMPARE(selection.Range(), std::make_pair(Position{1, 0}, Position{1, 19}));
    QVERIFY(!selection.SelectLine(4));
    QCOMPARE(selection.Range(), std::make_pair(Position{1, 0}, Position{1, 19}));

    const LogLines none;
    LogSelection empty(none);
    empty.SelectAll();
    QVERIFY(empty.IsEmpty());
    QVERIFY(empty.SelectedUtf8().isEmpty());
  }

  // A double-click takes the word, or the one character that is no word
  // character; a place past the last line takes nothing.
  void wordAtAPlace_data() {
    QTest::addColumn<Position>("at");
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("start of a word") << Position{0, 0} << QByteArray("Datei");
    QTest::newRow("inside a word with a letter beyond ASCII")
        << Position{0, 9} << QByteArray("M\xC3\xBCller");
    QTest::newRow("a quote") << Position{0, 6} << QByteArray("\"");
    QTest::newRow("a blank") << Position{3, 3} << QByteArray(" ");
    QTest::newRow("past the line end") << Position{3, 40} << QByteArray();
  }
  void wordAtAPlace() {
    QFETCH(Position, at);
    QFETCH(QByteArray, word);
    const LogLines lines = SampleLog();
    LogSelection selection(lines);
    QVERIFY(selection.SelectWordAt(at));
    QCOMPARE(selection.SelectedUtf8(), word);
    selection.Select({1, 0}, {1, 5});
    QVERIFY(!selection.SelectWordAt({4, 0}));
    QCOMPARE(selection.SelectedUtf8(), QByteArray("Preis"));
  }

  // After a double-click a drag keeps the first word and takes whole words
  // on either side of it; after the drag, and after a plain click, it moves
  // the cursor only.
  void dragAfterDoubleClickTakesWholeWords() {
    const LogLines lines = SampleLog();
    LogSelection selection(lines);
    QVERIFY(selection.SelectWordAt({0, 9}));
    selection.DragTo({0, 22});
    QCOMPARE(selection.SelectedUtf8(), QByteArray("M\xC3\xBCller.DAT\" wird"));
    selection.DragTo({0, 2});
    QCOMPARE(selection.Anchor(), (Position{0, 13}));
    QCOMPARE(selection.SelectedUtf8(), QByteArray("Datei \"M\xC3\xBCller"));
    selection.DragTo({7, 0});
    QCOMPARE(selection.Cursor(), (Position{7, 0}));

    selection.EndDrag();
    QVERIFY(selection.SelectWordAt({0, 9}));
    selection.EndDrag();
    selection.DragTo({0, 24});
    QCOMPARE(selection.Range(), std::make_pair(Position{0, 7}, Position{0, 24}));

    selection.PressAt({3, 1}, false);
    selection.DragTo({3, 5});
    QCOMPARE(selection.SelectedUtf8(), QByteArray("ob d"));
    selection.PressAt({3, 8}, true);
    QCOMPARE(selection.SelectedUtf8(), QByteArray("ob done"));
  }
};

QTEST_APPLESS_MAIN(LogSelectionTest)

#include "log_selection_test.moc"
