// The log's store hands back every line as it was appended, wherever the
// line fell among its chunks: each line is kept only as where it ends, so a
// line that starts a chunk, an empty line and a line longer than a chunk
// are the cases that could go wrong.
#include "log_lines.h"

#include <QtTest>
#include <string>
#include <vector>

using kalvoran::LogLines;

namespace {

constexpr std::size_t kChunk = LogLines::CHUNK_BYTES;

std::string Filled(std::size_t size, char c) { return std::string(size, c); }

}  // namespace

class LogLinesTest : public QObject {
  Q_OBJECT

 private slots:
  void linesComeBackAsAppended_data() {
    QTest::addColumn<std::vector<std::string>>("lines");
    QTest::newRow("none") << std::vector<std::string>{};
    QTest::newRow("empty lines only") << std::vector<std::string>{"", "", ""};
    QTest::newRow("a chunk filled exactly, then more")
        << std::vector<std::string>{"a", Filled(kChunk - 1, 'b'), "", "c", "dd"};
    QTest::newRow("one byte too many for the chunk")
        << std::vector<std::string>{Filled(kChunk - 1, 'a'), "bc", "", "d"};
    QTest::newRow("longer than a chunk, between short lines") << std::vector<std::string>{
        "a", Filled(kChunk + 1, 'b'), "c", "", Filled(kChunk, 'd'), "e"};
    QTest::newRow("empty line first in a chunk")
        << std::vector<std::string>{Filled(kChunk, 'a'), "", "b"};
  }
  void linesComeBackAsAppended() {
    QFETCH(std::vector<std::string>, lines);
    LogLines store;
    for (const std::string& line : lines) store.Append(line);
    QCOMPARE(store.Count(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      QVERIFY2(store.Line(i) == lines[i], qPrintable(QString::number(i)));
    }
  }
};

QTEST_GUILESS_MAIN(LogLinesTest)
#include "log_lines_test.moc"
