// Renders the window to PNG files for a look by eye: at start, under a
// hovering file drag at the top of its bob, in the middle of a run, with a
// selection in the log after the run, with the menu bar reached by Alt, and
// page by page through a log of wrapped lines to its end.
// Usage: kalvoran-render-window OUTPUT_DIR
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "drop_target.h"
#include "form_controls.h"
#include "log_memo.h"
#include "main_form.h"
#include "price_files.h"

using namespace kalvoran::testing;

namespace {

bool Save(QWidget& window, const QString& path) {
  QCoreApplication::processEvents();
  if (window.grab().save(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
    std::fputs("usage: kalvoran-render-window OUTPUT_DIR\n", stderr);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  kalvoran::TMainForm form;
  form.show();
  bool saved = Save(form, out.filePath("window.png"));

  QTemporaryDir work;
  const QString input = work.filePath("PREISE.DAT");
  if (!kalvoran::testing::WritePd2012File(input, 20000)) return 1;
  QMimeData drag;
  drag.setUrls({QUrl::fromLocalFile(input)});
  QDragEnterEvent enter(DropTarget1Of(form)->rect().center(), Qt::CopyAction, &drag, Qt::LeftButton,
                        Qt::NoModifier);
  QCoreApplication::sendEvent(DropTarget1Of(form), &enter);
  DropTarget1Of(form)->SetHoverAnimationTime(300);
  saved = Save(form, out.filePath("window-hover.png")) && saved;
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(DropTarget1Of(form), &leave);

  // Taken once the run has logged its first lines.
  bool busySaved = false;
  QTimer busyShot;
  busyShot.setInterval(0);
  QObject::connect(&busyShot, &QTimer::timeout, [&] {
    if (busySaved || MainMemoOf(form)->LineCount() < 3) return;
    busySaved = Save(form, out.filePath("window-busy.png"));
  });
  busyShot.start();
  form.DropTarget1DragDrop({QDir::toNativeSeparators(input)});

  MainMemoOf(form)->Select({1, 6}, {3, 12});
  saved = Save(form, out.filePath("window-log.png")) && saved;

  MainMemoOf(form)->setFocus();
  QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(MainMemoOf(form), &altDown);
  QCoreApplication::sendEvent(MainMemoOf(form), &altUp);
  saved = Save(form, out.filePath("window-menu-keyboard.png")) && saved;
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(form.menuBar(), &escape);

  // 24 files in a folder with a longish name: most lines wrap. Paged from
  // the top with Page Down to the end, then Ctrl+End.
  const QString folder = work.filePath(QStringLiteral("Preislisten der Lieferanten 2026"));
  QStringList files;
  for (int i = 0; i < 24 && QDir().mkpath(folder); ++i) {
    files << QDir::toNativeSeparators(
        folder + QStringLiteral("/PL20%1.DAT").arg(i, 2, 10, QLatin1Char('0')));
    if (!kalvoran::testing::WritePd2012File(files.last(), 3)) return 1;
  }
  kalvoran::TMainForm pager;
  pager.show();
  pager.DropTarget1DragDrop(files);
  QApplication::setActiveWindow(&pager);
  MainMemoOf(pager)->setFocus();
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
  QCoreApplication::sendEvent(MainMemoOf(pager), &home);
  for (int page = 1; page < 100; ++page) {
    saved =
        Save(pager,
             out.filePath(QStringLiteral("log-page-%1.png").arg(page, 2, 10, QLatin1Char('0')))) &&
        saved;
    const auto top = MainMemoOf(pager)->TopRow();
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(MainMemoOf(pager), &pageDown);
    if (MainMemoOf(pager)->TopRow() == top) break;
  }
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::sendEvent(MainMemoOf(pager), &end);
  saved = Save(pager, out.filePath("log-end.png")) && saved;
  return saved && busySaved ? 0 : 1;
}
