#include "run_progress.h"

#include <QPushButton>
#include <QtTest>
#include <chrono>

#include "busy_indicator.h"
#include "drop_target.h"
#include "form_controls.h"
#include "main_form.h"
#include "progress_pace.h"
#include "run_progress_text.h"
#include "window_host.h"

using kalvoran::RunProgress;
using kalvoran::TMainForm;
using kalvoran::WindowHost;
using namespace kalvoran::testing;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(RunProgress)

class RunProgressTest : public QObject {
  Q_OBJECT

 private slots:
  // Percent of the current file's bytes, rounded down so that 100 % means
  // done; the bar counts the whole run in hundredths of a file.
  void textTitleAndShare_data() {
    QTest::addColumn<RunProgress>("progress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<quint64>("done");
    QTest::addColumn<quint64>("total");
    QTest::newRow("in the third of seven")
        << RunProgress{3, 7, 1000, 420} << QStringLiteral("Datei 3 von 7 \u00b7 42 %")
        << QStringLiteral("Kalvoran \u2013 42 %") << quint64{242} << quint64{700};
    QTest::newRow("nearly done is not done")
        << RunProgress{1, 1, 10000, 9999} << QStringLiteral("Datei 1 von 1 \u00b7 99 %")
        << QStringLiteral("Kalvoran \u2013 99 %") << quint64{99} << quint64{100};
    QTest::newRow("done") << RunProgress{2, 2, 297, 297}
                          << QStringLiteral("Datei 2 von 2 \u00b7 100 %")
                          << QStringLiteral("Kalvoran \u2013 100 %") << quint64{200}
                          << quint64{200};
    QTest::newRow("size not known yet")
        << RunProgress{1234, 5000, 0, 0} << QStringLiteral("Datei 1234 von 5000")
        << QStringLiteral("Kalvoran \u2013 Datei 1234 von 5000") << quint64{123300}
        << quint64{500000};
    QTest::newRow("four GB, past 32 bits")
        << RunProgress{1, 3, 4'000'000'000, 3'000'000'000}
        << QStringLiteral("Datei 1 von 3 \u00b7 75 %") << QStringLiteral("Kalvoran \u2013 75 %")
        << quint64{75} << quint64{300};
  }
  void textTitleAndShare() {
    QFETCH(RunProgress, progress);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(quint64, done);
    QFETCH(quint64, total);
    QCOMPARE(kalvoran::RunProgressText(progress), text);
    QCOMPARE(kalvoran::RunProgressTitle(progress), title);
    const kalvoran::RunShare share = kalvoran::RunShareOf(progress);
    QCOMPARE(share.done, done);
    QCOMPARE(share.total, total);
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
      WindowHost host(form);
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
      QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 42 %"));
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
    WindowHost host(form);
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
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran \u2013 50 %"));
    host.WatchProgress(nullptr);
    QCOMPARE(DropTarget1Of(form)->Text(), note);
    QCOMPARE(form.windowTitle(), QStringLiteral("Kalvoran"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QVERIFY(!form.isVisible());
  }

  // A few times a second, and not in the run's first moment: most runs are
  // over before anything would be worth showing.
  void progressIsShownFourTimesASecond() {
    kalvoran::ProgressPace pace;
    const auto start = kalvoran::ProgressPace::Clock::now();
    pace.Start(start);
    QVERIFY(!pace.Due(start + 249ms));
    QVERIFY(pace.Due(start + 250ms));
    pace.Shown(start + 260ms);
    QVERIFY(!pace.Due(start + 500ms));
    QVERIFY(pace.Due(start + 510ms));
  }
};

QTEST_MAIN(RunProgressTest)
#include "run_progress_test.moc"
