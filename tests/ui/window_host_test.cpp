// The run's host keeps the target directory with the window, which a folder
// chosen during the run changes too; a window that goes away during the run
// leaves the host with the directory as the run last set it, so that later
// target names still land there.
#include "window_host.h"

#include <QtTest>
#include <memory>
#include <string>

#include "main_form.h"

using kalvoran::TMainForm;
using kalvoran::WindowHost;

class WindowHostTest : public QObject {
  Q_OBJECT

 private slots:
  void targetDirectoryLivesWithTheWindow() {
    auto form = std::make_unique<TMainForm>();
    WindowHost host(*form);
    host.SetZielVerzeichnis("/preise/");
    QCOMPARE(form->ZielVerzeichnis(), std::string("/preise/"));
    form->SetZielVerzeichnis("/daten/ziel");
    QCOMPARE(host.ZielVerzeichnis(), std::string("/daten/ziel"));
    host.SetZielVerzeichnis("/daten/ziel/");

    form.reset();
    QCOMPARE(host.ZielVerzeichnis(), std::string("/daten/ziel/"));
    host.SetZielVerzeichnis("/anders/");
    QCOMPARE(host.ZielVerzeichnis(), std::string("/anders/"));
    // Nothing is left to show these; they must not reach for the window.
    host.SetZielVerzeichnisCaption("/anders/");
    host.SetDropTargetEnabled(true);
    host.SetBusyIndicatorVisible(false);
    host.AppendLog("Job done!");
    QVERIFY(!host.IsChecked(kalvoran::SettingEntry::mi_CSV));
  }
};

QTEST_MAIN(WindowHostTest)

#include "window_host_test.moc"
