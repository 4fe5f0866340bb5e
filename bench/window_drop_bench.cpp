// Times one drop of the given files on the window, from the drop event until
// the run it starts has returned, and measures how much the window's memory grew with
// the log. Prints "<seconds> <log lines> <resident bytes grown> <CPU
// seconds>", the CPU time (user and system) of the drop alone. Meant for
// QT_QPA_PLATFORM=offscreen; the event loop is not blocked meanwhile, the
// run hands it pending messages as it does for a user.
//   window_drop_bench [--split] PATH...
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "drop_target.h"
#include "form_controls.h"
#include "log_memo.h"
#include "main_form.h"
#include "reporting_application.h"
#include "settings_menu.h"

using namespace kalvoran::testing;

namespace {

// Resident memory of this process in bytes (Linux), 0 where unknown.
long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  long long resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * 4096;
}

// User and system time of this process so far.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  kalvoran::ReportingApplication application(argc, argv);
  int first = 1;
  const bool split = argc > 1 && std::strcmp(argv[1], "--split") == 0;
  if (split) ++first;
  if (argc <= first) {
    std::fputs("usage: window_drop_bench [--split] PATH...\n", stderr);
    return 2;
  }
  QList<QUrl> urls;
  for (int i = first; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  QMimeData drag;
  drag.setUrls(urls);

  kalvoran::TMainForm form;
  form.show();
  if (split) MenuEntryOf(form, "mi_HWG_Trennen")->trigger();
  QCoreApplication::processEvents();

  const QPoint middle = DropTarget1Of(form)->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(DropTarget1Of(form), &enter);
  QDropEvent drop(middle, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
  const long long residentBefore = ResidentBytes();
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  QCoreApplication::sendEvent(DropTarget1Of(form), &drop);
  // The run starts once the drop event is over, from the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double cpu = CpuSeconds() - cpuBefore;
  // The last lines drawn as well, as a user would see them.
  QCoreApplication::processEvents();
  const long long residentAfter = ResidentBytes();

  const int lines = MainMemoOf(form)->LineCount();
  const bool done = lines > 0 && MainMemoOf(form)->Line(lines - 1) == QStringLiteral("Job done!");
  if (!done) {
    for (int i = 0; i < lines; ++i)
      std::fprintf(stderr, "%s\n", qPrintable(MainMemoOf(form)->Line(i)));
    return 1;
  }
  std::printf("%.3f %d %lld %.3f\n", elapsed.count(), lines, residentAfter - residentBefore, cpu);
  return 0;
}
