// The log's store hands back every line as it was appended, wherever the
// line fell among its chunks: each text is kept only as where it ends, so a
// line that starts a chunk, an empty line and a line longer than a chunk
// are the cases that could go wrong; and a line that shares the text of an
// earlier one must get that text and no other.
#include "log_lines.h"

#include <QtTest>
#include <string>
#include <utility>
#include <vector>

using kalvoran::LogLines;

namespace {

constexpr std::size_t kChunk = LogLines::CHUNK_BYTES;

std::string Filled(std::size_t size, char c) { return std::string(size, c); }

// The two lines of a split run about group file `group`.
std::vector<std::string> GroupLines(int group, int count) {
  const std::string name = "/tmp/out/PD2012.DAT_" + std::to_string(group) + ".csv";
  return {"Schreibe Zeilen in Datei " + name + ".",
          std::to_string(count) + " Zeilen in Datei " + name + " geschrieben."};
}

// A split run's log: a change of group at every record, cycling through
// `groups`, with the count of one line each time.
std::vector<std::string> CyclingLog(int groups, int changes) {
  std::vector<std::string> log;
  for (int change = 0; change < changes; ++change) {
    for (std::string& line : GroupLines(change % groups, 1)) log.push_back(std::move(line));
  }
  return log;
}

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
    QTest::newRow("group lines cycling") << CyclingLog(100, 1000);
    std::vector<std::string> counts;
    for (int count : {1, 2, 1, 10, 1, 12, 21}) {
      for (std::string& line : GroupLines(7, count)) counts.push_back(std::move(line));
    }
    QTest::newRow("lines that differ in a count") << counts;
    std::vector<std::string> evicted{"the same text"};
    for (std::size_t i = 0; i < 4 * LogLines::RECENT_TEXTS; ++i) {
      evicted.push_back(std::to_string(i));
    }
    evicted.push_back("the same text");
    QTest::newRow("a text again after many others") << evicted;
    QTest::newRow("long lines alike") << std::vector<std::string>{
        Filled(LogLines::LONGEST_SHARED + 1, 'a'), Filled(LogLines::LONGEST_SHARED + 1, 'a'), "a"};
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

  // A split run's lines about its group files are kept once each, not once
  // a change of group: 200 texts for 200,000 lines.
  void linesAlikeShareTheirText() {
    const std::vector<std::string> log = CyclingLog(100, 100000);
    LogLines store;
    for (const std::string& line : log) store.Append(line);
    std::size_t distinct = 0;
    for (int group = 0; group < 100; ++group) {
      for (const std::string& line : GroupLines(group, 1)) distinct += line.size();
    }
    QCOMPARE(store.Count(), log.size());
    QCOMPARE(store.TextBytes(), distinct);
  }
};

QTEST_GUILESS_MAIN(LogLinesTest)
#include "log_lines_test.moc"
