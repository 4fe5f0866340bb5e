// A drag source of its own process, as a file manager is: a small window that
// starts a drag of the files named on its command line when the mouse is
// pressed on it. The end-to-end test of the Windows window moves the pointer
// with XTEST from here onto the program's drop area under Wine.
//   kalvoran-drag-source FILE...
// Prints "ready" once the window is shown and the drag's result at its end.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource final : public QWidget {
 public:
  explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {
    setWindowTitle(QStringLiteral("kalvoran-drag-source"));
    setFixedSize(120, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(files_);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("dropped %s\n", action == Qt::IgnoreAction ? "nowhere" : "on a target");
    std::fflush(stdout);
  }

  void showEvent(QShowEvent*) override {
    std::puts("ready");
    std::fflush(stdout);
  }

 private:
  QList<QUrl> files_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QList<QUrl> files;
  for (const QString& path : application.arguments().mid(1)) files << QUrl::fromLocalFile(path);
  if (files.isEmpty()) {
    std::fputs("usage: kalvoran-drag-source FILE...\n", stderr);
    return 2;
  }
  DragSource source(files);
  source.move(0, 0);
  source.show();
  return application.exec();
}
