// Copies a whole log of LINES lines (2,000,000 unless given) with Ctrl+A,
// Ctrl+C and pastes it as a text widget does (QClipboard::text()), and sets
// that against two baselines measured in the same run: a plain memcpy of the
// copied bytes, and the common way (a string per line, joined, into
// QClipboard::setText, then the same paste). Prints the log's memory per
// line, the time the window is held up by the copy and by the paste, and
// the extra peak memory of copy plus paste per copied byte; fails when the
// log takes more than 150 bytes a line. Linux only (it reads /proc and
// resets the peak through clear_refs); meant for QT_QPA_PLATFORM=offscreen.
//   log_copy_bench [LINES]
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "log_memo.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the log may cost per line of a long run, text included.
constexpr int kMaxBytesPerLine = 150;

long long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long long kilobytes = 0;
  while (status >> name) {
    if (name == field) {
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

// The peak so far starts again from the memory in use now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Round {
  double copySeconds = 0;
  double pasteSeconds = 0;
  long long extraPeak = 0;
};

// Resets the peak, runs copy, then a paste that holds the text as a widget
// would, and reports the time of each and the peak above the start.
template <typename Copy>
Round Measure(Copy copy, qsizetype expectedSize) {
  QGuiApplication::clipboard()->clear();
  QCoreApplication::processEvents();
  ResetPeak();
  const long long before = StatusBytes("VmRSS:");
  Round round;
  auto start = Clock::now();
  copy();
  round.copySeconds = Seconds(start);
  start = Clock::now();
  {
    const QString pasted = QGuiApplication::clipboard()->text();
    round.pasteSeconds = Seconds(start);
    if (QByteArray(pasted.left(5).toUtf8()) != "Datei" || pasted.size() < expectedSize) {
      std::fprintf(stderr, "paste holds %lld characters\n", static_cast<long long>(pasted.size()));
      std::exit(1);
    }
  }
  round.extraPeak = StatusBytes("VmHWM:") - before;
  QGuiApplication::clipboard()->clear();
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 2000000;

  const long long empty = StatusBytes("VmRSS:");
  kalvoran::LogMemo log;
  log.resize(551, 197);
  log.show();
  QCoreApplication::processEvents();
  const std::string folder = "C:\\Users\\Anwender\\Preise\\2026\\";
  long long textBytes = 0;
  for (int i = 0; i < lines; ++i) {
    const std::string file = folder + "PL" + std::to_string(i % 10000) + ".DAT";
    std::string line;
    switch (i % 5) {
      case 0:
        line = "Datei \"" + file + "\" wird bearbeitet";
        break;
      case 1:
        line = "Datei Format von \"" + file + "\" ist PD 2012.";
        break;
      case 2:
        line = "Schreibe Zeilen in Datei " + file + ".csv.";
        break;
      case 3:
        line = std::to_string(i) + " Zeilen in Datei " + file + ".csv geschrieben.";
        break;
      default:
        line = "Datei \"" + file + "\" konvertiert.";
    }
    textBytes += static_cast<long long>(line.size()) + 1;
    log.AppendLine(line);
  }
  log.ShowPendingLines();
  QCoreApplication::processEvents();
  const double perLine =
      static_cast<double>(StatusBytes("VmRSS:") - empty) / static_cast<double>(lines);
  const qsizetype copied = static_cast<qsizetype>(textBytes - 1);

  const Round ours = Measure(
      [&] {
        QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
      },
      copied);
  // A line at a time into strings, joined: how a copy is commonly written.
  const Round usual = Measure(
      [&] {
        QStringList parts;
        for (int i = 0; i < log.LineCount(); ++i) parts << log.Line(i);
        QGuiApplication::clipboard()->setText(parts.join(QLatin1Char('\n')));
      },
      copied);

  QByteArray source(copied, 'x');
  QByteArray target(copied, Qt::Uninitialized);
  const auto start = Clock::now();
  std::memcpy(target.data(), source.constData(), static_cast<std::size_t>(copied));
  const double memcpySeconds = Seconds(start);

  const double megabytes = static_cast<double>(copied) / 1e6;
  const auto perByte = [&](long long bytes) {
    return static_cast<double>(bytes) / static_cast<double>(copied);
  };
  std::printf("log: %d lines, %.1f MB of text, %.1f bytes of memory per line (at most %d)\n", lines,
              megabytes, perLine, kMaxBytesPerLine);
  std::printf("copy:  %.3f s (%.3f s per 100 MB), %.1f x a memcpy of the bytes (%.3f s)\n",
              ours.copySeconds, ours.copySeconds * 100 / megabytes,
              ours.copySeconds / memcpySeconds, memcpySeconds);
  std::printf("paste: %.3f s (%.3f s per 100 MB)\n", ours.pasteSeconds,
              ours.pasteSeconds * 100 / megabytes);
  std::printf("extra peak memory, copy and paste: %.2f bytes per copied byte\n",
              perByte(ours.extraPeak));
  std::printf("baseline, strings per line joined: copy %.3f s, paste %.3f s, %.2f bytes per byte\n",
              usual.copySeconds, usual.pasteSeconds, perByte(usual.extraPeak));
  std::printf("ratios to the baseline: copy time %.2f, extra peak memory %.2f\n",
              ours.copySeconds / usual.copySeconds,
              static_cast<double>(ours.extraPeak) / static_cast<double>(usual.extraPeak));
  return perLine <= kMaxBytesPerLine ? 0 : 1;
}
