// Times one drop of the given files on the window, from the drop event until
// the run has returned, and prints the seconds. Meant for
// QT_QPA_PLATFORM=offscreen; the event loop is not blocked meanwhile, the
// run hands it pending messages as it does for a user.
//   window_drop_bench PATH...
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <chrono>
#include <cstdio>

#include "drop_target.h"
#include "log_memo.h"
#include "main_form.h"
#include "reporting_application.h"

int main(int argc, char** argv) {
  kalvoran::ReportingApplication application(argc, argv);
  if (argc < 2) {
    std::fputs("usage: window_drop_bench PATH...\n", stderr);
    return 2;
  }
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  QMimeData drag;
  drag.setUrls(urls);

  kalvoran::TMainForm form;
  kalvoran::MainForm = &form;
  form.show();
  QCoreApplication::processEvents();

  const QPoint middle = form.DropTarget1->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.DropTarget1, &enter);
  QDropEvent drop(middle, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
  const auto start = std::chrono::steady_clock::now();
  QCoreApplication::sendEvent(form.DropTarget1, &drop);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const int lines = form.MainMemo->LineCount();
  const bool done = lines > 0 && form.MainMemo->Line(lines - 1) == QStringLiteral("Job done!");
  if (!done) {
    for (int i = 0; i < lines; ++i)
      std::fprintf(stderr, "%s\n", qPrintable(form.MainMemo->Line(i)));
    return 1;
  }
  std::printf("%.3f\n", elapsed.count());
  return 0;
}
