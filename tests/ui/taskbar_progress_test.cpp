#include "taskbar_progress.h"

#include <QGuiApplication>
#include <QtTest>

#include "main_form.h"

class TaskbarProgressTest : public QObject {
  Q_OBJECT

 private slots:
  // On Windows the shell's task bar list takes the calls for the window's
  // own handle (also under Wine, which shows no bar); elsewhere they do
  // nothing and say so by succeeding.
  void taskbarTakesProgressAndClears() {
    qInfo("platform %s", qPrintable(QGuiApplication::platformName()));
    kalvoran::TMainForm form;
    form.show();
    kalvoran::TaskbarProgress taskbar(form);
    QVERIFY(taskbar.Clear());
    QVERIFY(taskbar.Show(0, 700));
    QVERIFY(taskbar.Show(242, 700));
    QVERIFY(taskbar.Show(700, 700));
    QVERIFY(taskbar.Clear());
  }
};

QTEST_MAIN(TaskbarProgressTest)
#include "taskbar_progress_test.moc"
