#include "run_progress.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "busy_indicator.h"
#include "drop_target.h"
#include "form_controls.h"
#include "main_form.h"
#include "price_files.h"
#include "run_progress_text.h"
#include "run_share.h"
#include "window_run_observer.h"

using kalvoran::RunProgress;
using kalvoran::TMainForm;
using kalvoran::WindowRunObserver;
using namespace kalvoran::testing;

Q_DECLARE_METATYPE(RunProgress)

class RunProgressTest : public QObject {
  Q_OBJECT

 private slots:
  // The drop area: percent of the current file's bytes, rounded down so
  // that 100 % means done. Without the files' sizes the title and the bar
  // count the whole run in hundredths of a file.
  void textTitleAndShare_data() {
    QTest::addColumn<RunProgress>("progress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<quint64>("done");
    QTest::addColumn<quint64>("total");
    QTest::newRow("in the third of seven")
        << RunProgress{3, 7, 1000, 420} << QStringLiteral("Datei 3 von 7 \u00b7 42 %")
        << QStringLiteral("Kalvoran \u2013 34 %") << quint64{242} << quint64{700};
    QTest::newRow("nearly done is not done")
        << RunProgress{1, 1, 10000, 9999} << QStringLiteral("Datei 1 von 1 \u00b7 99 %")
        << QStringLiteral("Kalvoran \u2013 99 %") << quint64{99} << quint64{100};
    QTest::newRow("done") << RunProgress{2, 2, 297, 297}
                          << QStringLiteral("Datei 2 von 2 \u00b7 100 %")
                          << QStringLiteral("Kalvoran \u2013 100 %") << quint64{200}
                          << quint64{200};
    QTest::newRow("size not known yet")
        << RunProgress{1234, 5000, 0, 0} << QStringLiteral("Datei 1234 von 5000")
        << QStringLiteral("Kalvoran \u2013 24 %") << quint64{123300} << quint64{500000};
    QTest::newRow("four GB, past 32 bits")
        << RunProgress{1, 3, 4'000'000'000, 3'000'000'000}
        << QStringLiteral("Datei 1 von 3 \u00b7 75 %") << QStringLiteral("Kalvoran \u2013 25 %")
        << quint64{75} << quint64{300};
  }
  void textTitleAndShare() {
    QFETCH(RunProgress, progress);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(quint64, done);
    QFETCH(quint64, total);
    QCOMPARE(kalvoran::RunProgressText(progress), text);
    kalvoran::RunShareMeter meter;
    const kalvoran::RunShare share = meter.Of(progress);
    QCOMPARE(share.done, done);
    QCOMPARE(share.total, total);
    QCOMPARE(kalvoran::RunProgressTitle(progress, share), title);
  }

  // With the sizes taken at the start, the title counts the bytes of the
  // whole run: file 232 of 400 equal files at 95 % of it is 57 % of the
  // run, not 95 %; a file that grew or shrank since the start, and one the
  // run skipped, never take the percent back.
  void titleCountsTheWholeRunAndNeverFallsBack() {
    TMainForm form;
    WindowRunObserver host(form, kalvoran::RunShareMeter(std::vector<std::int64_t>(400, 1000)));
    RunProgress progress{0, 400, 0, 0};
    host.WatchProgress(&progress);
    int shown = 0;
    QStringList titles;
    const auto show = [&](RunProgress now) {
      progress = now;
      host.ShowProgress();
      titles << form.windowTitle();
      const int percent = form.windowTitle().section(' ', 2, 2).toInt();
      QVERIFY2(percent >= shown, qPrintable(titles.join(" | ")));
      shown = percent;
    };
    for (std::size_t file = 1; file < 232; file += 7) {
      for (const std::int64_t done : {0, 500, 1000}) show({file, 400, 1000, done});
    }
    show({232, 400, 1000, 950});
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 57 %"));
    show({233, 400, 5000, 4000});  // grew to five times its size: its share only
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 58 %"));
    show({234, 400, 100, 10});  // shrank: the run's share stays where it was
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 58 %"));
    show({400, 400, 1000, 1000});
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 100 %"));
    host.WatchProgress(nullptr);
  }

  // The sizes come from the paths as the run gets them: a folder, a path
  // that names nothing and an empty file count nothing.
  void sizesAreTakenFromThePaths() {
    QTemporaryDir dir;
    QVERIFY(WritePd2012File(dir.filePath("A.DAT"), 3));
    QVERIFY(WritePd2012File(dir.filePath("LEER.DAT"), 0));
    const std::vector<std::int64_t> sizes = kalvoran::RunShareMeter::SizesOf(
        {Native(dir.filePath("A.DAT")).toStdString(), Native(dir.path()).toStdString(),
         Native(dir.filePath("FEHLT.DAT")).toStdString(),
         Native(dir.filePath("LEER.DAT")).toStdString()});
    QCOMPARE(sizes, (std::vector<std::int64_t>{3 * 297, 0, 0, 0}));
  }

  // The window as a run of several files shows it, with the progress set
  // by hand: the drop area and the title follow it, the stop button is
  // there for the run only, and the end puts the idle window back.
  void windowShowsProgressDuringRun() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!StopButtonOf(form)->isVisible());
    {
      WindowRunObserver host(form);
      RunProgress progress{0, 7, 0, 0};
      host.WatchProgress(&progress);
      QVERIFY(StopButtonOf(form)->isVisible());
      QVERIFY(DropTarget1Of(form)->geometry().contains(StopButtonOf(form)->geometry()));
      QVERIFY(!StopButtonOf(form)->geometry().intersects(AniIndicator1Of(form)->geometry()));
      // Nothing to tell before the first file.
      host.ShowProgress();
      QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran"));
      QCOMPARE(DropTarget1Of(form)->Text(), QStringLiteral("Datei(en) auf den Pfeil ziehen"));

      progress = {3, 7, 2000, 840};
      host.ShowProgress();
      QCOMPARE(DropTarget1Of(form)->Text(), QStringLiteral("Datei 3 von 7 \u00b7 42 %"));
      QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 34 %"));
      progress = {7, 7, 100, 100};
      host.ShowProgress();
      QCOMPARE(DropTarget1Of(form)->Text(), QStringLiteral("Datei 7 von 7 \u00b7 100 %"));
      QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 100 %"));

      host.WatchProgress(nullptr);
      // A host whose run is over shows nothing more.
      host.ShowProgress();
    }
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran"));
    QCOMPARE(DropTarget1Of(form)->Text(), QStringLiteral("Datei(en) auf den Pfeil ziehen"));
    QVERIFY(!StopButtonOf(form)->isVisible());
  }

  // A window closed during the run says so in its drop area to the end;
  // the title goes on showing how far the run is.
  void closingNoteStaysInTheDropArea() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    WindowRunObserver host(form);
    RunProgress progress{1, 2, 100, 50};
    // The close must come while the form counts as running: a drop of
    // nothing, whose run starts once the event loop turns.
    form.ConvertSoon({});
    host.WatchProgress(&progress);
    form.close();
    const QString note = DropTarget1Of(form)->Text();
    QVERIFY(note.startsWith(QStringLiteral("Das Fenster wird geschlossen")));
    host.ShowProgress();
    QCOMPARE(DropTarget1Of(form)->Text(), note);
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 25 %"));
    host.WatchProgress(nullptr);
    QCOMPARE(DropTarget1Of(form)->Text(), note);
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QVERIFY(!form.isVisible());
  }
};

QTEST_MAIN(RunProgressTest)
#include "run_progress_test.moc"
