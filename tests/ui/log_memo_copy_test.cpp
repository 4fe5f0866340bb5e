// Copies from a log that spans several chunks of its store, and with a line
// longer than a chunk: byte for byte what the lines say, through a paste.
#include <QClipboard>
#include <QMimeData>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/resource.h>

#include <fstream>
#include <string>
#endif

#include "failure_report_box.h"
#include "log_lines.h"
#include "log_memo.h"

using kalvoran::LogLines;
using kalvoran::LogMemo;
using Position = LogMemo::TextPosition;
Q_DECLARE_METATYPE(Position)

namespace {

constexpr int kLinesBefore = 2500;
constexpr int kLongLine = kLinesBefore;
constexpr int kLinesAfter = 1200;
// Past the end of any line; a selection ends there at the line's end.
constexpr int kLineEnd = 100000;

// About 1000 bytes a line, with two- and four-byte characters near the
// columns the cases cut at.
QString LineText(int index) {
  QString text = QString("%1 \u00e4\U0001F600 ").arg(index, 6, 10, QLatin1Char('0'));
  while (text.size() < 900) text += QStringLiteral("Pr\u00fcfwert ");
  return text;
}

QString LongLineText() {
  QString text;
  const int size = int(LogLines::CHUNK_BYTES) * 3 / 2;
  text.reserve(size);
  while (text.size() < size) text += QStringLiteral("lang\u00df ");
  return text;
}

// What a copy must hold, from the lines as the view hands them out.
QString Expected(const LogMemo& log, Position from, Position to) {
  QStringList parts;
  for (int line = from.line; line <= to.line; ++line) {
    const QString text = log.Line(line);
    const int start = line == from.line ? from.column : 0;
    const int end = line == to.line ? to.column : int(text.size());
    parts << text.mid(start, end - start);
  }
  return parts.join(QLatin1Char('\n'));
}

}  // namespace

class LogMemoCopyTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    log_.resize(551, 197);
    for (int i = 0; i < kLinesBefore; ++i) log_.AppendLine(LineText(i));
    log_.AppendLine(LongLineText());
    for (int i = 0; i < kLinesAfter; ++i) log_.AppendLine(LineText(kLinesBefore + 1 + i));
    log_.ShowPendingLines();
  }

  // A copy that finds no memory tells the user so in German; the log and
  // the clipboard stay as they were. It comes first: the copies of the
  // cases below leave room in the heap that a copy of the same size would
  // find without asking the system for memory.
  void copyWithoutMemoryIsReported() {
#ifndef Q_OS_LINUX
    QSKIP("the address space is limited the Linux way");
#else
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    QStringList reports;
    const auto previous =
        kalvoran::SetFailureReportShower([&](QWidget*, const QString& text) { reports << text; });
    log_.SelectAll();
    rlimit original{};
    QCOMPARE(getrlimit(RLIMIT_AS, &original), 0);
    rlimit tight = original;
    tight.rlim_cur = VirtualBytes() + 1024 * 1024;
    QCOMPARE(setrlimit(RLIMIT_AS, &tight), 0);
    log_.CopySelection();
    QCOMPARE(setrlimit(RLIMIT_AS, &original), 0);
    kalvoran::SetFailureReportShower(previous);

    QCOMPARE(reports,
             QStringList{QStringLiteral(
                 "Nicht gen\u00fcgend Arbeitsspeicher, um den Vorgang abzuschlie\u00dfen.")});
    QCOMPARE(log_.LineCount(), kLinesBefore + 1 + kLinesAfter);
    QCOMPARE(log_.Line(kLinesBefore + 1), LineText(kLinesBefore + 1));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
#endif
  }

  void copyIsByteExact_data() {
    QTest::addColumn<Position>("from");
    QTest::addColumn<Position>("to");
    // Column 7 lies before "ä", 8 after it, 10 after the four-byte character.
    QTest::newRow("whole log") << Position{} << Position{kLinesBefore + kLinesAfter, kLineEnd};
    QTest::newRow("inside one line") << Position{3, 7} << Position{3, 10};
    QTest::newRow("across the first chunk's end") << Position{1000, 10} << Position{1100, 8};
    QTest::newRow("across every chunk") << Position{5, 10} << Position{kLinesBefore + 5, 8};
    QTest::newRow("into the long line")
        << Position{kLinesBefore - 3, 0} << Position{kLongLine, 700000};
    QTest::newRow("inside the long line")
        << Position{kLongLine, 11} << Position{kLongLine, 1500000};
    QTest::newRow("out of the long line")
        << Position{kLongLine, 1000} << Position{kLongLine + 2, 10};
    QTest::newRow("backwards") << Position{kLinesBefore + 7, 3} << Position{2, 1};
    QTest::newRow("line ends only") << Position{9, kLineEnd} << Position{11, 0};
  }
  void copyIsByteExact() {
    QFETCH(Position, from);
    QFETCH(Position, to);
    log_.Select(from, to);
    QTest::keyClick(&log_, Qt::Key_C, Qt::ControlModifier);
    const QString expected = Expected(log_, std::min(from, to), std::max(from, to));
    const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
    QVERIFY(pasted);
    QVERIFY(pasted->data(QStringLiteral("text/plain")) == expected.toUtf8());
    QVERIFY(QGuiApplication::clipboard()->text() == expected);
  }

 private:
#ifdef Q_OS_LINUX
  static rlim_t VirtualBytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    rlim_t kilobytes = 0;
    while (status >> field) {
      if (field == "VmSize:" && status >> kilobytes) break;
      status.ignore(1 << 20, '\n');
    }
    return kilobytes * 1024;
  }
#endif

  LogMemo log_;
};

QTEST_MAIN(LogMemoCopyTest)
#include "log_memo_copy_test.moc"
