// The lines of a run reach the log as entries; those about a group file
// keep the number of their text in the log with them. Whatever the order
// and the counts, the log must read as the lines did.
#include <QtTest>
#include <cstdint>
#include <memory>
#include <vector>

#include "conversion_log.h"
#include "log_memo.h"

using kalvoran::LogEntry;
using kalvoran::LogEvent;
using kalvoran::LogMemo;
using kalvoran::TargetLines;

class LogMemoEntriesTest : public QObject {
  Q_OBJECT

 private slots:
  void groupFileLinesReadAsTheyCame() {
    TargetLines first("/z/P.DAT_07.csv", "/in/P.DAT");
    TargetLines second(
        "/z/Gr\xc3\xbc\xc3\x9f"
        "e/P.DAT_\xff.csv",
        "/in/P.DAT");  // beyond ASCII, broken
    // Each log in turn gets the whole run, so the second one meets memos
    // the first one filled.
    LogMemo first_log;
    LogMemo second_log;
    const std::int64_t counts[] = {1, 1, 2, 1, 3, 3, 1};
    for (LogMemo* log : {&first_log, &second_log}) {
      std::vector<QString> expected;
      const auto append = [&](const LogEntry& entry) {
        log->AppendLine(entry);
        expected.push_back(QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size())));
      };
      for (const std::int64_t count : counts) {
        for (TargetLines* lines : {&first, &second}) {
          append(lines->Writing());
          append(lines->Written(count));
        }
        append(LogEntry(LogEvent::Processing, "Datei \"/in/Q.DAT\" wird bearbeitet"));
      }
      QCOMPARE(log->LineCount(), int(expected.size()));
      for (int i = 0; i < log->LineCount(); ++i) QCOMPARE(log->Line(i), expected[std::size_t(i)]);
    }
  }
};

QTEST_MAIN(LogMemoEntriesTest)
#include "log_memo_entries_test.moc"
